/*
 * Builds storage errors from an errno or from a refusal the storage layer decided itself. The text
 * is put together from what was attempted, chosen by the kind, the last component of the path and
 * the cause. fromErrno() first narrows the kind and only then picks the wording, and it alone
 * keeps the cause apart for reason(). The refusals write their cause into the text and carry a
 * fitting errno, although no system call failed.
 */
#include "Core/Storage/FileError.h"

#include "Core/Extensions/PathKit.h"

#include <cerrno>
#include <cstring>

FileError::FileError(Kind kind, QString message, int systemCode)
    : ZaveloError(std::move(message))
    , m_kind(kind)
    , m_systemCode(systemCode)
{
}

namespace {

QString reasonText(int code)
{
    switch (code) {
    case ENOENT: return QStringLiteral("文件不存在");
    case EEXIST: return QStringLiteral("同名文件已存在");
    case EACCES:
    case EPERM: return QStringLiteral("没有访问权限");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EROFS: return QStringLiteral("磁盘为只读");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case ENOTDIR: return QStringLiteral("路径中有一项不是文件夹");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EILSEQ: return QStringLiteral("内容不是有效的 UTF-8 文本");
    default: {
        // The buffer is local to the call, so threads that fail at the same time do not share it.
        char buffer[256] = {};
        // GNU strerror_r returns the text it chose (which may not be the buffer).
        const char *text = strerror_r(code, buffer, sizeof buffer);
        return QString::fromLocal8Bit(text);
    }
    }
}

QString actionText(FileError::Kind kind)
{
    // There is no default on purpose of the check it allows: compilers can warn when a new kind is
    // missing here. The return after the switch serves values outside the enumerators.
    switch (kind) {
    case FileError::Kind::noSuchFile:
    case FileError::Kind::readFailed: return QStringLiteral("无法读取文件");
    case FileError::Kind::fileExists:
    case FileError::Kind::writeFailed: return QStringLiteral("无法保存文件");
    case FileError::Kind::removeFailed: return QStringLiteral("无法删除文件");
    case FileError::Kind::moveFailed: return QStringLiteral("无法移动文件");
    case FileError::Kind::createFolderFailed: return QStringLiteral("无法创建文件夹");
    case FileError::Kind::notRegularFile:
    case FileError::Kind::tooLarge:
    case FileError::Kind::outsideRoot: return QStringLiteral("无法处理文件");
    }
    return QStringLiteral("文件操作失败");
}

} // namespace

FileError FileError::fromErrno(Kind kind, const QString &path, int systemCode)
{
    // The same errno means different things by step: ENOENT while reading is a missing file, but
    // while writing it stays writeFailed, since then something on the way is missing. A move that
    // meets EEXIST becomes fileExists, and its text therefore speaks of saving, not of moving.
    if (systemCode == ENOENT && kind == Kind::readFailed)
        kind = Kind::noSuchFile;
    else if (systemCode == EEXIST && (kind == Kind::writeFailed || kind == Kind::moveFailed))
        kind = Kind::fileExists;
    const QString reason = reasonText(systemCode);
    FileError error(kind,
                    QStringLiteral("%1“%2”：%3").arg(actionText(kind), PathKit::lastPathComponent(path), reason),
                    systemCode);
    // Set on this path only; for the other errors it stays empty and reason() gives the whole
    // message.
    error.m_reason = reason;
    return error;
}

FileError FileError::notRegularFile(const QString &path)
{
    return FileError(Kind::notRegularFile,
                     QStringLiteral("%1“%2”：它不是普通文件（管道、设备或套接字）")
                         .arg(actionText(Kind::readFailed), PathKit::lastPathComponent(path)),
                     EINVAL);
}

FileError FileError::tooLarge(const QString &path, qint64 limit)
{
    // The limit is shown in whole units, rounded down: 10485760 gives "10 MB" and 65536 gives "64
    // KB".
    return FileError(Kind::tooLarge,
                     QStringLiteral("%1“%2”：文件大于 %3")
                         .arg(actionText(Kind::readFailed), PathKit::lastPathComponent(path),
                              limit >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(limit / (1024 * 1024))
                                                   : QStringLiteral("%1 KB").arg(limit / 1024)),
                     EFBIG);
}

FileError FileError::outsideRoot(Kind step, const QString &path)
{
    // The step only picks the wording; callers see outsideRoot as the kind whichever step was
    // refused. ELOOP also keeps the refusal apart from ENOENT, which callers may take for a
    // missing file.
    return FileError(Kind::outsideRoot,
                     QStringLiteral("%1“%2”：它经符号链接通向数据目录之外")
                         .arg(actionText(step), PathKit::lastPathComponent(path)),
                     ELOOP);
}

FileError FileError::dayOutsideRoot(const QString &dayFolder)
{
    return FileError(
        Kind::outsideRoot,
        QStringLiteral("日期目录“%1”是通向数据目录之外的符号链接，其中的笔记只能查看，不能写入、移动或删除")
            .arg(PathKit::lastPathComponent(dayFolder)),
        ELOOP);
}

FileError FileError::dayLinkedWithinRoot(const QString &dayFolder)
{
    return FileError(
        Kind::outsideRoot,
        QStringLiteral("日期目录“%1”是通向数据目录中另一位置的符号链接，其中的笔记只能查看，不能写入、移动或删除")
            .arg(PathKit::lastPathComponent(dayFolder)),
        ELOOP);
}

void FileError::throwFromErrno(Kind kind, const QString &path, int systemCode)
{
    throw fromErrno(kind, path, systemCode);
}
