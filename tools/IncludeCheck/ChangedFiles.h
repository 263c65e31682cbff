#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The files a set of commits changed, and which sources the include check must compile on
// their own because of them. An include goes missing with a change to the file that lacks
// it, or to a header it relied on: a source counts when it changed itself or when it includes
// a header of the same file name as a changed one (a name shared by two headers only adds a
// check).
class ChangedFiles {
public:
    // `paths`: the changed files, absolute or relative to `base`.
    ChangedFiles(const QStringList &paths, const QString &base);

    bool concerns(const QString &source) const;

private:
    QSet<QString> m_files;
    QSet<QString> m_headerNames;
};
