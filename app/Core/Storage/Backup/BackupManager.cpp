#include "Core/Storage/Backup/BackupManager.h"

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/SnapshotCopier.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/FileLock.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/ScratchClaim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <mutex>
#include <utility>

namespace {

const QString partialArchivePrefix = QStringLiteral(".zavelo-archive-");
const QString partialArchiveSuffix = QStringLiteral(".partial");
const QString linkInRootReason = QStringLiteral("数据目录含符号链接，未生成可能无法恢复的归档");
// Beside a work folder, under its name: held by the backup that uses the folder, from
// before the folder is made until after it is gone. A restore's staging folder has its lock
// the same way (BackupRestorer::lockSuffix).
const QString workLockSuffix = QStringLiteral(".lock");

// When this process started, near enough: a work folder of an earlier build (without a
// lock) that is older than this is no work of this process.
const QDateTime processStart = QDateTime::currentDateTime();

// zip writes the archive as "zi" and six letters or digits beside it, then renames it.
bool isZipTemporaryName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^zi[A-Za-z0-9]{6}$"));
    return form.match(name).hasMatch();
}

// What a backup or a restore leaves beside the data root: a backup's work folder with its
// snapshot, a restore's staging folder with the archive's copy and what was unpacked.
enum class WorkKind { backupWork, restoreStaging };

std::optional<WorkKind> workKindOf(const QString &name)
{
    if (name.startsWith(BackupManager::workFolderPrefix))
        return WorkKind::backupWork;
    // Only a name a restore gives: its prefix and a UUID as the system writes them.
    if (name.startsWith(BackupRestorer::stagingPrefix)
        && TextKit::isUuidText(name.mid(BackupRestorer::stagingPrefix.size())))
        return WorkKind::restoreStaging;
    return std::nullopt;
}

// The rescue folder of the restore whose staging folder is `stagingName`.
QString rescueNameOf(const QString &stagingName)
{
    return BackupRestorer::rescuePrefix + stagingName.mid(BackupRestorer::stagingPrefix.size());
}

// Whether the folder `name`, without a lock beside it, is a leftover: made by an earlier
// build, which kept no lock, or a staging folder whose lock a start took away to keep it for
// the user, found beside a missing root (InterruptedRestore). One older than this process is
// no work of a process still running beside it. An earlier restore gave its rescue folder a
// UUID of its own: a staging folder is one only while it holds the archive's copy, as a whole
// unpacked backup may hold the journal.
bool isEarlierBuildsLeftover(const OpenFolder &parent, const QString &name, WorkKind kind)
{
    const QDateTime modified = QFileInfo(parent.pathOf(name)).lastModified();
    if (!modified.isValid() || modified >= processStart)
        return false;
    return kind == WorkKind::backupWork || BackupRestorer::holdsArchiveCopy(parent, name);
}

// Removes a leftover of a backup or restore whose process is gone. False when it is not
// gone: a stop of this thread's work (a quit) ends the removal between two entries, and the
// next start removes the rest.
bool discardLeftover(const OpenFolder &folder, const QString &name)
{
    try {
        folder.discardTree(name, &CancellationError::isRequested);
        qCInfo(Logger::app).noquote() << Logger::withPrivate(u"已清除中断的备份或恢复留下的文件：%1", name);
        return true;
    } catch (const CancellationError &) {
        return false;
    } catch (const std::exception &error) {
        qCCritical(Logger::app).noquote()
            << Logger::withPrivate(u"无法清除中断的备份或恢复留下的文件：%1", QString::fromUtf8(error.what()));
        return false;
    }
}

// Removes a backup's work folder, however the backup ended. A snapshot holds a name for
// every file of the root, and a quit does not wait for thousands of removals: once the
// process is asked to stop, the removal ends between two entries and the rest is left to
// the next start (BackupManager::removeLeftovers()). True when the folder is gone.
bool discardWork(const OpenFolder &parent, const QString &workName)
{
    try {
        parent.discardTree(workName, &ProcessStop::isRequested);
        return true;
    } catch (const CancellationError &) {
        qCInfo(Logger::app).noquote() << Logger::withPrivate(u"退出时留下备份的工作文件，下次启动时清除：%1", workName);
    } catch (const std::exception &error) {
        qCWarning(Logger::app).noquote() << Logger::withPrivate(u"无法清除备份的工作文件：%1",
                                                                QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace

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

BackupManager::Result BackupManager::backup()
{
    return backupSparing(QString());
}

BackupManager::Result BackupManager::backupSparing(const QString &sparedArchive)
{
    const CancellationError::Scope stopping = stopScope();
    try {
        const QString name = BackupFolder::uniqueArchiveName(ArchiveKind::automatic, QDateTime::currentDateTime());
        const BackupFolder folder(backupsDir());
        const QString archivePath = QDir(folder.path()).filePath(name);
        Result result = createArchive(archivePath, ArchiveKind::automatic, false);
        // Only an archive inside the backups folder can be pruned at all.
        const QFileInfo spared(sparedArchive);
        const QString sparedName = !sparedArchive.isEmpty()
                && QDir(spared.absolutePath()).canonicalPath() == QDir(folder.path()).canonicalPath()
            ? spared.fileName()
            : QString();
        DataWriteCoordinator::shared(m_dataRoot).write([&] { folder.prune(m_maxBackups, name, sparedName); });
        recordAttempt({QDateTime::currentDateTime(), std::nullopt, result.leftOut});
        return result;
    } catch (const CancellationError &) {
        throw; // stopped, not failed: the latest outcome stays what it was
    } catch (...) {
        recordAttempt({QDateTime::currentDateTime(), ZaveloError::describe(std::current_exception()), {}});
        throw;
    }
}

std::optional<BackupManager::Attempt> BackupManager::lastAttempt() const
{
    const std::lock_guard lock(m_attemptLock);
    return m_lastAttempt;
}

void BackupManager::recordAttempt(Attempt attempt)
{
    if (!attempt.leftOut.isEmpty())
        qCInfo(Logger::app).noquote() << Logger::withPrivate(u"备份未包含 %1 项无法归档的内容：%2",
                                                             QString::number(attempt.leftOut.size()),
                                                             BackupLeftOut::describe(attempt.leftOut));
    const std::lock_guard lock(m_attemptLock);
    if (!attempt.failure)
        m_lastMadeAt = attempt.endedAt;
    m_lastAttempt = std::move(attempt);
}

void BackupManager::stop()
{
    m_stopped = true;
}

CancellationError::Scope BackupManager::stopScope() const
{
    return CancellationError::Scope([this] { return m_stopped.load(); });
}

std::optional<BackupManager::Result> BackupManager::backupIfNeeded(double minIntervalSeconds)
{
    std::optional<QDateTime> last = lastBackupDate();
    {
        // An archive this manager made counts too: the one a start-up clean-up made just
        // before serves the automatic backup, whatever sorts first in the folder.
        const std::lock_guard lock(m_attemptLock);
        if (m_lastMadeAt && (!last || *m_lastMadeAt > *last))
            last = m_lastMadeAt;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // A date in the future is a wrong clock or a planted file, not a recent backup.
    if (last && *last <= now && double(last->msecsTo(now)) < minIntervalSeconds * 1000.0)
        return std::nullopt;
    return backup();
}

BackupManager::Result BackupManager::createArchive(const QString &archivePath, ArchiveKind kind,
                                                   bool includesVersions)
{
    const QString workName = workFolderPrefix + TextKit::newUuidText();
    const QString workFolder = QDir(parentOfRoot()).filePath(workName);
    const QString snapshotFolder = QDir(workFolder).filePath(QStringLiteral("snapshot"));
    const QString partialName = partialArchivePrefix + TextKit::newUuidText() + partialArchiveSuffix;
    const QString partialFile = QDir(QFileInfo(archivePath).absolutePath()).filePath(partialName);
    // Claimed for as long as they may exist, so this process's own removal of leftovers
    // leaves them alone; the lock beside the work folder tells other processes it is in use.
    const ScratchClaim workClaim(workName);
    const ScratchClaim partialClaim(partialName);
    // A refusal of the disk (full, read-only) reaches the caller in the system's words. The
    // name is new, so only another process's sweep of leftovers can hold it, for a moment.
    const OpenFolder parent = OpenFolder::open(parentOfRoot(), FileError::Kind::createFolderFailed, workFolder);
    const FileLock workLock = FileLock::take(parent, workName + workLockSuffix);
    // The work files go whatever happens, the lock only with the folder: a folder a quit left
    // (see discardWork()) keeps its lock for the next start to take. Removal failures are
    // passed over: the scope may be ending through an exception.
    const auto removeWork = qScopeGuard([&] {
        try {
            FileKit::discardTree(partialFile);
        } catch (const std::exception &) {
        }
        if (discardWork(parent, workName))
            workLock.removeFrom(parent);
    });
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(m_dataRoot);

    Result result{archivePath, {}};
    CancellationError::throwIfRequested();
    // The snapshot runs on the write queue's thread, on behalf of this one.
    const CancellationError::StopRequest stopRequested = CancellationError::currentRequest();
    coordinator.write([&] {
        const CancellationError::Scope onBehalf(stopRequested);
        result.leftOut = takeSnapshot(snapshotFolder, {archivePath, partialFile}, kind, includesVersions);
    });
    CancellationError::throwIfRequested();
    if (m_beforeCompression)
        m_beforeCompression();
    m_tool.compress(partialFile, snapshotFolder, includesVersions);
    m_tool.verify(partialFile);
    CancellationError::throwIfRequested();
    coordinator.write([&] { RootFiles(m_dataRoot).moveNoReplace(partialFile, archivePath); });
    return result;
}

QString BackupManager::resolvedRoot() const
{
    const QString cleaned = QDir::cleanPath(QDir(m_dataRoot).absolutePath());
    const QString canonical = QFileInfo(cleaned).canonicalFilePath();
    return canonical.isEmpty() ? cleaned : canonical;
}

QString BackupManager::parentOfRoot() const
{
    return QFileInfo(resolvedRoot()).absolutePath();
}

void BackupManager::removeLeftovers() const
{
    removeWorkLeftovers();
    removeArchiveLeftovers();

    try {
        DataWriteCoordinator::shared(m_dataRoot).write([&] { BackupFolder(backupsDir()).prune(m_maxBackups, {}); });
    } catch (const std::exception &) {
        // A frozen root: nothing is pruned while a restore holds it.
    }
}

void BackupManager::removeWorkLeftovers() const
{
    const QFileInfo root(resolvedRoot());
    std::optional<OpenFolder> parent;
    QList<FileKit::FolderEntry> entries;
    try {
        parent = OpenFolder::open(root.absolutePath(), FileError::Kind::removeFailed, root.absolutePath());
        entries = parent->entries(true);
    } catch (const std::exception &) {
        return;
    }
    QHash<QString, FileKit::EntryKind> kinds;
    for (const FileKit::FolderEntry &entry : std::as_const(entries))
        kinds.insert(entry.name, entry.kind);
    // A restore cut between the swap's two moves leaves the journal in its rescue and staging
    // folders and no data root: the start puts the rescue folder back before it makes the root
    // (InterruptedRestore). Until then the staging folder stays.
    const auto rootKind = kinds.constFind(root.fileName());
    const bool rootIsThere = rootKind != kinds.cend() && *rootKind == FileKit::EntryKind::folder;

    for (const FileKit::FolderEntry &entry : std::as_const(entries)) {
        // Links and whatever else stands at such a name are no work of ours: never followed.
        const bool isLock = entry.kind == FileKit::EntryKind::file && entry.name.endsWith(workLockSuffix);
        if (!isLock && entry.kind != FileKit::EntryKind::folder)
            continue;
        const QString workName = isLock ? entry.name.chopped(workLockSuffix.size()) : entry.name;
        const std::optional<WorkKind> kind = workKindOf(workName);
        const auto workKind = kinds.constFind(workName);
        const bool folderIsThere = workKind != kinds.cend();
        if (!kind || ScratchClaim::isClaimed(workName) || (folderIsThere && *workKind != FileKit::EntryKind::folder))
            continue;
        // A staging folder may hold the journal; a lock alone, once the swap made its folder
        // the root, holds nothing.
        if (*kind == WorkKind::restoreStaging && folderIsThere
            && (!rootIsThere || kinds.contains(rescueNameOf(workName))))
            continue;
        if (isLock) {
            // Held while the work folder goes: a lock whose process is gone is taken over.
            std::optional<FileLock> lock;
            try {
                lock = FileLock::tryTake(*parent, entry.name);
            } catch (const std::exception &) {
                continue; // not ours to take
            }
            if (!lock)
                continue; // held by a running backup or restore
            // The lock goes only with its folder: one not removed whole is taken up again.
            if (folderIsThere && !discardLeftover(*parent, workName))
                continue;
            discardLeftover(*parent, entry.name);
        } else if (!kinds.contains(workName + workLockSuffix) && isEarlierBuildsLeftover(*parent, workName, *kind)) {
            discardLeftover(*parent, workName);
        }
    }
}

void BackupManager::removeArchiveLeftovers() const
{
    std::optional<OpenFolder> backups;
    try {
        // Through the gate: a backups folder that is a link out of the root is left alone.
        backups = RootFiles(m_dataRoot).openFolderToChange(backupsDir(), FileError::Kind::removeFailed);
    } catch (const std::exception &) {
        return;
    }
    QList<FileKit::FolderEntry> entries;
    try {
        entries = backups->entries(true);
    } catch (const std::exception &) {
        return;
    }
    // While a backup of this process compresses, zip's own temporary file is its work.
    const bool compressing = ScratchClaim::isAnyClaimed(partialArchivePrefix);
    for (const FileKit::FolderEntry &entry : std::as_const(entries)) {
        if (entry.kind != FileKit::EntryKind::file)
            continue;
        const bool partial = entry.name.startsWith(partialArchivePrefix) && entry.name.endsWith(partialArchiveSuffix)
            && !ScratchClaim::isClaimed(entry.name);
        if (partial || (!compressing && isZipTemporaryName(entry.name)))
            discardLeftover(*backups, entry.name);
    }
}

QList<BackupLeftOut> BackupManager::takeSnapshot(const QString &snapshotFolder, const QStringList &excludedPaths,
                                                 ArchiveKind kind, bool includesVersions)
{
    QElapsedTimer timer;
    timer.start();
    QList<BackupLeftOut> leftOut;
    try {
        // The archive is written into the backups folder: one that is a link out of the root
        // is refused before anything is copied.
        RootFiles(m_dataRoot).makePath(backupsDir());
        FileKit::makePath(snapshotFolder);
        DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(m_dataRoot);
        const auto holdDrafts = [&coordinator](const std::function<void()> &copy) {
            coordinator.holdingSideWrites(copy);
        };
        leftOut = SnapshotCopier(resolvedRoot(), excludedPaths, includesVersions, CancellationError::currentRequest(),
                                 holdDrafts)
                      .copy(snapshotFolder);
        const BackupManifest manifest =
            BackupManifest::make(kind, QDateTime::currentDateTime(), m_dataRoot, includesVersions, m_buildNumber);
        FileKit::writeAtomically(QDir(snapshotFolder).filePath(manifestFilename), manifest.toJson());
    } catch (const FileError &error) {
        // A symbolic link the backup will not write through fails it as a snapshot error;
        // any other refusal of the file system (a root that cannot be listed, a full disk)
        // reaches the caller in its own words.
        if (error.kind() != FileError::Kind::outsideRoot)
            throw;
        throw BackupError::snapshotFailed(linkInRootReason);
    }
    qCInfo(Logger::app, "备份副本写入占用：%f ms", double(timer.nsecsElapsed()) / 1.0e6);
    return leftOut;
}

void BackupManager::restore(const QString &archivePath)
{
    const CancellationError::Scope stopping = stopScope();
    BackupRestorer restorer(resolvedRoot(), m_tool);
    {
        const std::lock_guard lock(m_restoreSettingsLock);
        restorer.setBeforeStep(m_beforeRestoreStep);
        restorer.setMaxRestoredBytes(m_maxRestoredBytes);
    }
    BackupRestorer::Completed completed = restorer.restore(archivePath);
    const std::lock_guard lock(m_completedRestoreLock);
    m_completedRestore.emplace(std::move(completed));
}

std::optional<BackupRestorer::Completed> BackupManager::takeCompletedRestore()
{
    const std::lock_guard lock(m_completedRestoreLock);
    return std::exchange(m_completedRestore, std::nullopt);
}
