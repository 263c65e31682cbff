#pragma once

#include "Core/Storage/Backup/BackupManifest.h"
#include "Core/Storage/Backup/ZipToolKit.h"

#include <QString>
#include <QStringList>

// What backup and restore ask of zip and unzip, each with the error the user sees when
// the tool says no. A tool that cannot be started throws ZipToolKit::StartError.
class ArchiveTool {
public:
    explicit ArchiveTool(ZipToolKit::Programs programs = {});

    // Compresses the contents of `sourceFolder` into `zipPath`. Throws BackupError::zipFailed.
    void compress(const QString &zipPath, const QString &sourceFolder, bool includesVersions) const;
    // Tests every entry without unpacking. Throws BackupError::verifyFailed.
    void verify(const QString &archivePath) const;
    // Reads the manifest without unpacking the archive. Throws BackupError::manifestNotFound
    // when the archive has none (or is no ZIP at all), manifestTooLarge when the entry is
    // far larger than any manifest, and DecodingError when it is malformed.
    BackupManifest readManifest(const QString &archivePath) const;

private:
    ZipToolKit::Programs m_programs;
};
