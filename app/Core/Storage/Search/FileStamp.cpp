#include "Core/Storage/Search/FileStamp.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
FileStamp stampOf(const struct stat &attributes)
{
    return FileStamp{static_cast<qint64>(attributes.st_mtim.tv_sec), static_cast<qint64>(attributes.st_mtim.tv_nsec),
                     static_cast<quint64>(attributes.st_size), static_cast<quint64>(attributes.st_ino)};
}
} // namespace

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat attributes {};
    if (::stat(QFile::encodeName(path).constData(), &attributes) != 0)
        return std::nullopt;
    return stampOf(attributes);
}

std::optional<FileStamp> FileStamp::of(int directoryFd, const char *name)
{
    struct stat attributes {};
    if (::fstatat(directoryFd, name, &attributes, 0) != 0)
        return std::nullopt;
    return stampOf(attributes);
}
