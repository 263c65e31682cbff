#include "Shell/TestRootFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
TestRootFolder::Refused refusal(const QString &path, const QString &reason)
{
    return TestRootFolder::Refused(QStringLiteral("无法使用测试数据目录“%1”：%2").arg(path, reason));
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// What stands at the name must be a folder of this user, never a link: false when nothing does.
bool checkExisting(const QString &path, const QByteArray &native)
{
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) {
        if (errno == ENOENT)
            return false;
        throw refusal(path, systemReason(errno));
    }
    if (!S_ISDIR(status.st_mode))
        throw refusal(path, QStringLiteral("它不是文件夹"));
    if (status.st_uid != ::geteuid())
        throw refusal(path, QStringLiteral("它属于其他用户"));
    if ((status.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw refusal(path, systemReason(errno));
    return true;
}
} // namespace

void TestRootFolder::check(const QString &path)
{
    checkExisting(path, QFile::encodeName(path));
}

void TestRootFolder::claim(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return;
    if (errno != EEXIST)
        throw refusal(path, systemReason(errno));
    // Gone again between the two calls: made by nobody this process can trust either.
    if (!checkExisting(path, native))
        throw refusal(path, systemReason(ENOENT));
}
