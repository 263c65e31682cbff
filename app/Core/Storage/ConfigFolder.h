#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/RootFiles.h"

#include <QString>

// The gate for the files of a data root's "_config" folder. The folder is the
// application's own even where the user has made it a link to a folder elsewhere (to keep
// the settings beside other synced files, say): the settings are read and written through
// that link, and nothing past the folder it leads to is changed. Every other folder of the
// root keeps the root's rule, that nothing which changes a file follows a link out of it.
class ConfigFolder {
public:
    explicit ConfigFolder(const DiskPaths &paths);

    const QString &path() const { return m_path; }
    // Makes the folder, when missing, as a plain folder of the root (never through a link).
    void make() const;
    // The file steps for the files directly in the folder, checked against the folder itself.
    const RootFiles &files() const { return m_files; }

private:
    QString m_rootPath;
    QString m_path;
    RootFiles m_files;
};
