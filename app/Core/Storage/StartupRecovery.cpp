#include "Core/Storage/StartupRecovery.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/AttachmentSaveNote.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/InterruptedRestore.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/ScratchClaim.h"

#include <QFile>
#include <QScopeGuard>

#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Walks the folder `name` of the open folder `parentFd` through folder handles, never
// through a symbolic link below it (the root itself may be one), and removes the leftover
// temporary files it meets. Returns how many it removed.
int removeTemporariesBelow(int parentFd, const QByteArray &name, bool isRoot = false)
{
    // A quit ends the walk between two folders: the next start walks again.
    if (CancellationError::isRequested())
        return 0;
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return 0;
    DIR *handle = ::fdopendir(fd);
    if (!handle) {
        ::close(fd);
        return 0;
    }
    const auto closeHandle = qScopeGuard([handle] { ::closedir(handle); });
    int removed = 0;
    while (const dirent *entry = ::readdir(handle)) {
        const QByteArray child(entry->d_name);
        if (child == "." || child == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(fd, child.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        const QString childName = QFile::decodeName(child);
        if (type == DT_DIR) {
            removed += removeTemporariesBelow(fd, child);
        } else if (type == DT_REG && FileKit::isTemporaryName(childName) && !ScratchClaim::isClaimed(childName)
                   && ::unlinkat(fd, child.constData(), 0) == 0) {
            ++removed;
        }
    }
    return removed;
}

} // namespace

StartupRecovery::StartupRecovery(DiskPaths paths, DayStore &dayStore, const BackupManager &backupManager)
    : m_paths(std::move(paths)), m_dayStore(dayStore), m_backupManager(backupManager)
{
}

bool StartupRecovery::run() const
{
    const DayStore::Recovery recovery = m_dayStore.finishInterruptedWrites();
    AttachmentSaveNote::settleLeftovers(m_dayStore);
    removeUnnamedRecordings();
    m_backupManager.removeLeftovers();
    return recovery.changed();
}

void StartupRecovery::removeLeftoverTemporaries(const DiskPaths &paths)
{
    // A draft saved whole but cut before it took its name holds what the user sent: it is
    // put in place, not swept, and kept for the next start when it cannot be.
    const DraftStore::InterruptedSave save = DraftStore(paths).finishInterruptedQuickInputSave();
    std::vector<std::unique_ptr<ScratchClaim>> kept;
    for (const QString &name : save.kept)
        kept.push_back(std::make_unique<ScratchClaim>(name));
    const int removed = removeTemporariesBelow(AT_FDCWD, QFile::encodeName(paths.rootPath()), true);
    if (removed > 0)
        qCInfo(Logger::storage).noquote() << QStringLiteral("已清除中断的写入留下的临时文件：%1 个").arg(removed);
}

std::optional<QString> StartupRecovery::prepareRoot(const DiskPaths &paths)
{
    std::optional<QString> notice = InterruptedRestore::settle(paths.rootPath());
    try {
        RootFiles(paths.rootPath()).makePath(paths.rootPath());
    } catch (const FileError &error) {
        qCWarning(Logger::storage).noquote()
            << QStringLiteral("无法创建数据目录：%1：%2").arg(Logger::privateValue(paths.rootPath()), error.message());
    }
    return notice;
}

void StartupRecovery::removeUnnamedRecordings() const
{
    const int removed = DraftStore(m_paths).removeUnnamedRecordings();
    if (removed > 0)
        qCInfo(Logger::storage).noquote() << QStringLiteral("已清除不再属于任何草稿的录音文件：%1 个").arg(removed);
}
