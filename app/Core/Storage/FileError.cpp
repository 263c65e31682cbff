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
        char buffer[256] = {};
        // GNU strerror_r returns the text it chose (which may not be the buffer).
        const char *text = strerror_r(code, buffer, sizeof buffer);
        return QString::fromLocal8Bit(text);
    }
    }
}

QString actionText(FileError::Kind kind)
{
    switch (kind) {
    case FileError::Kind::noSuchFile:
    case FileError::Kind::readFailed: return QStringLiteral("无法读取文件");
    case FileError::Kind::fileExists:
    case FileError::Kind::writeFailed: return QStringLiteral("无法保存文件");
    case FileError::Kind::removeFailed: return QStringLiteral("无法删除文件");
    case FileError::Kind::moveFailed: return QStringLiteral("无法移动文件");
    case FileError::Kind::createFolderFailed: return QStringLiteral("无法创建文件夹");
    }
    return QStringLiteral("文件操作失败");
}

} // namespace

FileError FileError::fromErrno(Kind kind, const QString &path, int systemCode)
{
    if (systemCode == ENOENT && kind == Kind::readFailed)
        kind = Kind::noSuchFile;
    else if (systemCode == EEXIST && (kind == Kind::writeFailed || kind == Kind::moveFailed))
        kind = Kind::fileExists;
    const QString message = QStringLiteral("%1“%2”：%3")
                                .arg(actionText(kind), PathKit::lastPathComponent(path), reasonText(systemCode));
    return FileError(kind, message, systemCode);
}

void FileError::throwFromErrno(Kind kind, const QString &path, int systemCode)
{
    throw fromErrno(kind, path, systemCode);
}
