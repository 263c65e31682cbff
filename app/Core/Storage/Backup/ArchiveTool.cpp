/*
 * Runs the zip and unzip programs for backups and turns their exit status into a BackupError.
 * compress() and verify() judge by the status alone, while readManifest() also captures what unzip
 * prints, up to a fixed bound, and parses it.
 */
#include "Core/Storage/Backup/ArchiveTool.h"

#include "Core/Storage/Backup/BackupError.h"

namespace {
// A manifest is a few hundred bytes; anything near this is not one of ours (the error
// text names the bound).
constexpr qint64 maxManifestBytes = 1 << 20;
} // namespace

ArchiveTool::ArchiveTool(ZipToolKit::Programs programs) : m_programs(std::move(programs)) {}

void ArchiveTool::compress(const QString &zipPath, const QString &sourceFolder, bool includesVersions) const
{
    // The tool runs inside the source folder, so "." gives entry names relative to it. The -x list
    // stays last: the pattern appended below joins it.
    QStringList arguments = {QStringLiteral("-r"), zipPath, QStringLiteral("."), QStringLiteral("-x"),
                             QStringLiteral(".backups/*"), QStringLiteral(".DS_Store"), QStringLiteral(".updates/*")};
    if (!includesVersions)
        arguments.append(QStringLiteral(".versions/*"));
    const int status = ZipToolKit::run(m_programs.zip, arguments, sourceFolder);
    if (status != 0)
        throw BackupError::zipFailed(status);
}

void ArchiveTool::verify(const QString &archivePath) const
{
    const int status = ZipToolKit::run(m_programs.unzip, {QStringLiteral("-t"), archivePath});
    if (status != 0)
        throw BackupError::verifyFailed(status);
}

BackupManifest ArchiveTool::readManifest(const QString &archivePath) const
{
    const ZipToolKit::CapturedRun run = ZipToolKit::runCapturingOutput(
        m_programs.unzip, {QStringLiteral("-p"), archivePath, BackupManifest::fileName}, maxManifestBytes);
    // Tested before the exit status, so an oversized entry gets its own error however the run
    // ended.
    if (run.outputTooLarge)
        throw BackupError::manifestTooLarge();
    if (!run.succeeded())
        throw BackupError::manifestNotFound();
    return BackupManifest::fromJson(run.output);
}

