#include "Core/Storage/DataRootLock.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/RootFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <unistd.h>

namespace {

// Who holds the lock, for a person who finds the file. The lock itself is the flock: a note
// that cannot be written (a full disk) is logged and the lock stays held.
void writeHolderNote(int file, const QString &path)
{
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    try {
        if (::ftruncate(file, 0) != 0)
            FileError::throwFromErrno(FileError::Kind::writeFailed, path);
        FileKit::writeAll(file, holder.constData(), holder.size(), path);
    } catch (const FileError &error) {
        qCInfo(Logger::storage).noquote() << QStringLiteral("数据目录已锁定，但锁文件未记下进程号：%1：%2")
                                                 .arg(Logger::privateValue(path), error.message());
    }
}

} // namespace

DataRootLock::Held::Held() : ZaveloError(QStringLiteral("Zavelo 已在运行")) {}

DataRootLock::NotALockFile::NotALockFile(const QString &path)
    : Refused(QStringLiteral("锁文件“%1”不是普通文件，无法打开数据目录。请移走或删除它，再打开 Zavelo。").arg(path))
{
}

DataRootLock::NoRoomForLockFile::NoRoomForLockFile(const QString &path)
    : Refused(QStringLiteral(
                  "锁文件“%1”无法创建：磁盘空间、文件数或配额已用尽，无法打开数据目录。请腾出磁盘空间，再打开 Zavelo。")
                  .arg(path))
{
}

DataRootLock::DataRootLock(const QString &rootPath) : m_rootPath(rootPath)
{
    const RootFiles files(rootPath);
    try {
        const OpenFolder root = files.openFolderToChange(rootPath, FileError::Kind::writeFailed);
        std::optional<FileLock> lock = FileLock::tryTake(root, fileName);
        if (!lock)
            throw Held();
        writeHolderNote(lock->fd(), root.pathOf(fileName));
        m_lock = std::move(lock);
    } catch (const FileError &error) {
        if (error.kind() == FileError::Kind::notRegularFile)
            throw NotALockFile(QDir(rootPath).filePath(fileName));
        if (error.systemCode() == ENOSPC || error.systemCode() == EDQUOT)
            throw NoRoomForLockFile(QDir(rootPath).filePath(fileName));
        qCWarning(Logger::storage).noquote()
            << QStringLiteral("无法锁定数据目录：%1：%2").arg(Logger::privateValue(rootPath), error.message());
    }
}

DataRootLock::~DataRootLock()
{
    if (!m_lock)
        return;
    try {
        // A restore moves the locked file along with the root it swaps in: it is removed
        // where it stands now, and only when it is still this lock's.
        m_lock->removeFrom(RootFiles(m_rootPath).openFolderToChange(m_rootPath, FileError::Kind::removeFailed));
    } catch (const std::exception &) {
        // The file stays; the next holder takes it over.
    }
}
