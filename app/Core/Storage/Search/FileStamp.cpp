/*
 * Reduces the attributes the system reports for a file to a stamp that can be compared for
 * equality; both lookups end in the one conversion.
 */
#include "Core/Storage/Search/FileStamp.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>

FileStamp FileStamp::of(const struct stat &attributes)
{
    // Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns give 2000000005.
    return FileStamp{qint64(attributes.st_mtim.tv_sec) * 1000000000 + qint64(attributes.st_mtim.tv_nsec),
                     quint64(attributes.st_size), quint64(attributes.st_ino)};
}

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat attributes {};
    if (::stat(QFile::encodeName(path).constData(), &attributes) != 0)
        return std::nullopt;
    return of(attributes);
}

std::optional<FileStamp> FileStamp::ofRegularFile(int directoryFd, const char *name)
{
    struct stat attributes {};
    if (::fstatat(directoryFd, name, &attributes, 0) != 0 || !S_ISREG(attributes.st_mode))
        return std::nullopt;
    return of(attributes);
}
