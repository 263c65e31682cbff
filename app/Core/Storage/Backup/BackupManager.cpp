#include "Core/Storage/Backup/BackupManager.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/ScopedPathRemover.h"
#include "Core/Storage/Backup/SnapshotCopier.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>

BackupManager::BackupManager(QString dataRoot, int maxBackups, BeforeCompression beforeCompression,
                             ZipToolKit::Programs programs)
    : m_dataRoot(std::move(dataRoot))
    , m_maxBackups(maxBackups)
    , m_beforeCompression(std::move(beforeCompression))
    , m_tool(std::move(programs))
{
}

QString BackupManager::backupsDir() const
{
    return QDir(m_dataRoot).filePath(QStringLiteral(".backups"));
}

void BackupManager::setBeforeRestoreStep(BeforeRestoreStep hook)
{
    const std::lock_guard lock(m_restoreSettingsLock);
    m_beforeRestoreStep = std::move(hook);
}

void BackupManager::setMaxRestoredBytes(std::optional<qint64> bytes)
{
    const std::lock_guard lock(m_restoreSettingsLock);
    m_maxRestoredBytes = bytes;
}

QString BackupManager::defaultArchiveName(ArchiveKind kind, const QDateTime &date)
{
    return BackupFolder::defaultArchiveName(kind, date);
}

QList<BackupFile> BackupManager::listBackups() const
{
    return BackupFolder(backupsDir()).list();
}

std::optional<QDateTime> BackupManager::lastBackupDate() const
{
    return BackupFolder(backupsDir()).lastBackupDate();
}

BackupManifest BackupManager::readManifest(const QString &archivePath) const
{
    return m_tool.readManifest(archivePath);
}

void BackupManager::backup()
{
    backupSparing(QString());
}

void BackupManager::backupSparing(const QString &sparedArchive)
{
    const QString name = BackupFolder::uniqueArchiveName(ArchiveKind::automatic, QDateTime::currentDateTime());
    const BackupFolder folder(backupsDir());
    createArchive(QDir(folder.path()).filePath(name), ArchiveKind::automatic, false);
    // Only an archive inside the backups folder can be pruned at all.
    const QFileInfo spared(sparedArchive);
    const QString sparedName =
        !sparedArchive.isEmpty() && QDir(spared.absolutePath()).canonicalPath() == QDir(folder.path()).canonicalPath()
        ? spared.fileName()
        : QString();
    DataWriteCoordinator::shared(m_dataRoot).write([&] { folder.prune(m_maxBackups, name, sparedName); });
}

bool BackupManager::backupIfNeeded(double minIntervalSeconds)
{
    const std::optional<QDateTime> last = lastBackupDate();
    const QDateTime now = QDateTime::currentDateTime();
    // A date in the future is a wrong clock or a planted file, not a recent backup.
    if (last && *last <= now && double(last->msecsTo(now)) < minIntervalSeconds * 1000.0)
        return false;
    backup();
    return true;
}

void BackupManager::createArchive(const QString &archivePath, ArchiveKind kind, bool includesVersions)
{
    const QString parent = QFileInfo(QDir::cleanPath(QDir(m_dataRoot).absolutePath())).absolutePath();
    const QString workFolder =
        QDir(parent).filePath(QStringLiteral(".zavelo-backup-work-") + TextKit::newUuidText());
    const QString snapshotFolder = QDir(workFolder).filePath(QStringLiteral("snapshot"));
    const QString partialFile = QDir(QFileInfo(archivePath).absolutePath())
                                    .filePath(QStringLiteral(".zavelo-archive-") + TextKit::newUuidText()
                                              + QStringLiteral(".partial"));
    ScopedPathRemover workFilesRemover({workFolder, partialFile});
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(m_dataRoot);

    try {
        CancellationError::throwIfRequested();
        const QThread *caller = QThread::currentThread();
        coordinator.write(
            [&] { takeSnapshot(snapshotFolder, {archivePath, partialFile}, kind, includesVersions, caller); });
        CancellationError::throwIfRequested();
        if (m_beforeCompression)
            m_beforeCompression();
        m_tool.compress(partialFile, snapshotFolder, includesVersions);
        m_tool.verify(partialFile);
        CancellationError::throwIfRequested();
    } catch (const CancellationError &) {
        // The application is quitting: it should not wait for a snapshot's removal.
        workFilesRemover.removeInBackground();
        throw;
    }
    coordinator.write([&] {
        if (std::rename(QFile::encodeName(partialFile).constData(), QFile::encodeName(archivePath).constData()) != 0)
            throw FileError::fromErrno(FileError::Kind::moveFailed, archivePath, errno ? errno : EIO);
    });
}

void BackupManager::takeSnapshot(const QString &snapshotFolder, const QStringList &excludedPaths, ArchiveKind kind,
                                 bool includesVersions, const QThread *caller)
{
    QElapsedTimer timer;
    timer.start();
    FileKit::makePath(snapshotFolder);
    FileKit::makePath(backupsDir());
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(m_dataRoot);
    const auto holdDrafts = [&coordinator](const std::function<void()> &copy) { coordinator.holdingSideWrites(copy); };
    SnapshotCopier(m_dataRoot, excludedPaths, includesVersions, caller, holdDrafts).copy(snapshotFolder);
    const BackupManifest manifest =
        BackupManifest::make(kind, QDateTime::currentDateTime(), m_dataRoot, includesVersions);
    FileKit::writeAtomically(QDir(snapshotFolder).filePath(manifestFilename), manifest.toJson());
    qCInfo(Logger::app, "备份副本写入占用：%f ms", double(timer.nsecsElapsed()) / 1.0e6);
}

void BackupManager::restore(const QString &archivePath)
{
    BackupRestorer restorer(m_dataRoot, m_tool);
    {
        const std::lock_guard lock(m_restoreSettingsLock);
        restorer.setBeforeStep(m_beforeRestoreStep);
        restorer.setMaxRestoredBytes(m_maxRestoredBytes);
    }
    restorer.restore(archivePath);
}
