#include "Core/Storage/Backup/BackupRestorer.h"

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/BackupError.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/StagedDataValidator.h"
#include "Core/Storage/Backup/ZipUnpacker.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DiskSpace.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/FileLock.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/ScratchClaim.h"
#include "Core/Storage/UniqueFd.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

const QString keptOriginalPrefix = QStringLiteral("已保留原数据：");
// The archive's copy in the staging folder: this prefix, a UUID and ".zip".
const QString archiveCopyPrefix = QStringLiteral(".zavelo-archive-");
const QString archiveCopySuffix = QStringLiteral(".zip");
const QString noRoomPrefix = QStringLiteral("磁盘空间不足：备份解压后");

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

// One step of the swap: a single rename that never replaces what is at `to`. It throws
// only when the folder did not move, so every failure path knows where the data is;
// flushing the folder entries afterwards is best effort for the same reason.
void moveFolder(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        // No no-replace rename on this file system; our targets are fresh names or paths
        // we have just emptied, checked again here.
        if (FileKit::exists(to)) {
            errno = EEXIST;
        } else {
            result = ::rename(source.constData(), target.constData());
        }
    }
    if (result != 0)
        FileError::throwFromErrno(FileError::Kind::moveFailed, from);
    for (const QString &folder : {QFileInfo(to).absolutePath(), QFileInfo(from).absolutePath()}) {
        const UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.isValid())
            ::fsync(fd.get());
    }
}

// Runs `work`; the text of what it threw, or nothing when it went through. Callers act on
// a failure after the handler has closed, so what they throw next stands on its own.
template <typename Work>
std::optional<QString> failureOf(const Work &work)
{
    try {
        work();
    } catch (...) {
        return ZaveloError::describe(std::current_exception());
    }
    return std::nullopt;
}

// Removes the staging folder, however the restore ended. An unpacked journal holds many
// files, and a quit does not wait for their removal: once the process is asked to stop, it
// ends between two entries and the next start removes the rest. True when the folder is gone.
bool discardStaging(const OpenFolder &parent, const QString &name)
{
    try {
        parent.discardTree(name, &ProcessStop::isRequested);
        return true;
    } catch (const CancellationError &) {
        qCInfo(Logger::app).noquote() << Logger::withPrivate(u"退出时留下恢复的解压目录，下次启动时清除：%1", name);
    } catch (const std::exception &error) {
        qCWarning(Logger::app).noquote() << Logger::withPrivate(u"无法清除恢复的解压目录：%1",
                                                                QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace

bool BackupRestorer::holdsArchiveCopy(const OpenFolder &parent, const QString &stagingName)
{
    try {
        const std::optional<OpenFolder> staging = parent.subfolder(stagingName);
        if (!staging)
            return false;
        const QList<FileKit::FolderEntry> entries = staging->entries(true);
        return entries.isEmpty()
            || std::any_of(entries.cbegin(), entries.cend(), [](const FileKit::FolderEntry &entry) {
                   return entry.kind == FileKit::EntryKind::file
                       && ((entry.name.startsWith(archiveCopyPrefix) && entry.name.endsWith(archiveCopySuffix))
                           || FileKit::isTemporaryName(entry.name));
               });
    } catch (const std::exception &) {
        return false;
    }
}

void BackupRestorer::Completed::markTold() const
{
    try {
        lock.removeFrom(OpenFolder::open(parentPath, FileError::Kind::removeFailed, parentPath));
    } catch (const std::exception &) {
        // The file stays: the next start tells the user once more.
    }
}

BackupRestorer::BackupRestorer(QString dataRoot, ArchiveTool tool)
    : m_dataRoot(cleanAbsolute(dataRoot)), m_tool(std::move(tool))
{
}

BackupRestorer::Completed BackupRestorer::restore(const QString &archivePath) const
{
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(m_dataRoot);
    // The restore runs on the write queue's thread, on behalf of this one.
    const CancellationError::StopRequest stopRequested = CancellationError::currentRequest();
    return coordinator.write([&] {
        const CancellationError::Scope onBehalf(stopRequested);
        return restoreOnQueue(coordinator, archivePath);
    });
}

BackupRestorer::Completed BackupRestorer::restoreOnQueue(DataWriteCoordinator &coordinator,
                                                         const QString &archivePath) const
{
    const QString parentPath = QFileInfo(m_dataRoot).absolutePath();
    const QDir parentDir(parentPath);
    // One UUID for both: a start tells a staging folder that may hold the journal (its
    // rescue folder stands beside it) from one a cut unpacking left.
    const QString id = TextKit::newUuidText();
    Workspace workspace;
    workspace.stagingName = stagingPrefix + id;
    workspace.staging = parentDir.filePath(workspace.stagingName);
    workspace.rescue = parentDir.filePath(rescuePrefix + id);
    workspace.archiveCopy =
        QDir(workspace.staging).filePath(archiveCopyPrefix + TextKit::newUuidText() + archiveCopySuffix);

    CancellationError::throwIfRequested();
    // Claimed for this process's own sweep of leftovers; the lock tells other processes the
    // folder is in use, from before it is made until after it is gone.
    const ScratchClaim claim(workspace.stagingName);
    const OpenFolder parent = OpenFolder::open(parentPath, FileError::Kind::createFolderFailed, workspace.staging);
    std::optional<FileLock> stagingLock = FileLock::take(parent, workspace.stagingName + lockSuffix);
    // After a successful swap the staging folder has become the data root, and its lock is
    // handed on. Otherwise the lock goes only with the folder: one a quit left keeps it for
    // the next start.
    const auto removeStaging = qScopeGuard([&] {
        if (stagingLock && discardStaging(parent, workspace.stagingName))
            stagingLock->removeFrom(parent);
    });
    parent.makeFolder(workspace.stagingName);

    // A stop is taken up to the swap: until then the data root is untouched. The chosen file
    // may change while we work; everything below reads our own copy.
    FileKit::copyNoReplace(archivePath, workspace.archiveCopy);
    CancellationError::throwIfRequested();
    const qint64 limit = checkArchive(workspace.archiveCopy, parentPath);
    CancellationError::throwIfRequested();
    unpack(workspace.archiveCopy, workspace.staging, limit);
    FileKit::removeFile(workspace.archiveCopy);
    StagedDataValidator(workspace.staging).validate();
    CancellationError::throwIfRequested();
    // Only the running instance's lock may stand in the root; one in the archive is stale.
    FileKit::discardTree(QDir(workspace.staging).filePath(DataRootLock::fileName));
    // Drafts are written beside the queue: none may land in a root that is being moved.
    coordinator.holdingSideWrites([&] { swap(coordinator, workspace); });
    Completed completed{parentPath, std::move(*stagingLock)};
    stagingLock.reset();
    return completed;
}

void BackupRestorer::unpack(const QString &archivePath, const QString &staging, qint64 limit) const
{
    try {
        ZipUnpacker::unpack(archivePath, staging, {limit, maxEntries, maxUnpackedBytes});
    } catch (const ZipUnpacker::Refusal &refusal) {
        if (refusal.kind() == ZipUnpacker::Refusal::Kind::exceedsLimit)
            throw BackupError::restoreFailed(noRoomPrefix + QStringLiteral("超出磁盘剩余的 ") + DiskSpace::sizeText(limit));
        throw BackupError::restoreFailed(QStringLiteral("解压失败：") + refusal.message());
    } catch (const FileError &error) {
        throw BackupError::restoreFailed(QStringLiteral("解压失败：") + error.message());
    }
}

qint64 BackupRestorer::checkArchive(const QString &archivePath, const QString &stagingParent) const
{
    try {
        ZipUnpacker::requireEntriesWithin(archivePath, maxEntries);
    } catch (const ZipUnpacker::Refusal &refusal) {
        throw BackupError::restoreFailed(refusal.message());
    }
    m_tool.verify(archivePath);
    CancellationError::throwIfRequested();
    if (!m_tool.readManifest(archivePath).isRestorable())
        throw BackupError::restoreFailed(QStringLiteral("备份身份或格式版本不支持"));
    return checkEntries(archivePath, stagingParent);
}

qint64 BackupRestorer::checkEntries(const QString &archivePath, const QString &stagingParent) const
{
    // The directory is walked record by record, so a journal of any size costs the same
    // memory here.
    ZipUnpacker::Survey survey;
    try {
        survey = ZipUnpacker::survey(archivePath, maxEntries, maxUnpackedBytes);
    } catch (const ZipUnpacker::Refusal &refusal) {
        using Kind = ZipUnpacker::Refusal::Kind;
        throw BackupError::restoreFailed(refusal.kind() == Kind::tooManyEntries || refusal.kind() == Kind::tooLarge
                                             ? refusal.message()
                                             : QStringLiteral("无法检查压缩包目录：") + refusal.message());
    }
    if (survey.unsafeName)
        throw BackupError::restoreFailed(QStringLiteral("备份含不安全路径或嵌套备份"));
    if (survey.link)
        throw BackupError::restoreFailed(QStringLiteral("备份包含符号链接，已停止恢复"));

    // What the archive declares is only a first look: the unpacking counts what it writes.
    const DiskSpace room = m_maxRestoredBytes ? DiskSpace(*m_maxRestoredBytes) : DiskSpace::at(stagingParent);
    if (!room.admits(survey.declaredBytes))
        throw BackupError::restoreFailed(noRoomPrefix + room.shortfallText(survey.declaredBytes));
    return room.limit();
}

std::optional<QString> BackupRestorer::runStep(Step step, const std::function<void()> &move) const
{
    return failureOf([&] {
        if (m_beforeStep)
            m_beforeStep(step);
        move();
    });
}

void BackupRestorer::swap(DataWriteCoordinator &coordinator, const Workspace &workspace) const
{
    if (const auto failure = runStep(Step::saveOriginal, [&] { moveFolder(m_dataRoot, workspace.rescue); }))
        throw BackupError::restoreFailed(keptOriginalPrefix + *failure);
    if (const auto failure = runStep(Step::installRestored, [&] { moveFolder(workspace.staging, m_dataRoot); }))
        rollBackFromRescue(coordinator, workspace, *failure);

    const QString oldBackups = QDir(workspace.rescue).filePath(QStringLiteral(".backups"));
    if (FileKit::isDirectory(oldBackups)) {
        const auto failure = runStep(Step::preserveBackups, [&] {
            moveFolder(oldBackups, QDir(m_dataRoot).filePath(QStringLiteral(".backups")));
        });
        if (failure) {
            // Put the restored copy back into staging, where the end of the restore discards it.
            if (const auto rollbackFailure = failureOf([&] { moveFolder(m_dataRoot, workspace.staging); }))
                failRollback(coordinator, workspace, *rollbackFailure);
            rollBackFromRescue(coordinator, workspace, *failure);
        }
    }

    keepRootLock(workspace);
    coordinator.freeze();
}

void BackupRestorer::keepRootLock(const Workspace &workspace) const
{
    // The lock file went into the rescue folder with the old root; the running instance
    // still holds it, so it belongs in the root again. A failure only leaves the root
    // unlocked until the restart the user is asked for.
    const QString lock = QDir(workspace.rescue).filePath(DataRootLock::fileName);
    if (FileKit::exists(lock))
        failureOf([&] { moveFolder(lock, QDir(m_dataRoot).filePath(DataRootLock::fileName)); });
}

void BackupRestorer::rollBackFromRescue(DataWriteCoordinator &coordinator, const Workspace &workspace,
                                        const QString &cause) const
{
    if (const auto rollbackFailure = failureOf([&] { moveFolder(workspace.rescue, m_dataRoot); }))
        failRollback(coordinator, workspace, *rollbackFailure);
    throw BackupError::restoreFailed(keptOriginalPrefix + cause);
}

void BackupRestorer::failRollback(DataWriteCoordinator &coordinator, const Workspace &workspace,
                                  const QString &reason) const
{
    // Nobody may write into a root that is half gone; the user has to step in.
    coordinator.freeze();
    throw BackupError::restoreFailed(QStringLiteral("自动回滚失败。请停止使用并保留救援目录：") + workspace.rescue
                                     + QStringLiteral("。") + reason);
}
