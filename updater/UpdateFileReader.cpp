/*
 * Reads a small regular file into memory under a size cap. The checks after the open are made on
 * the descriptor, not on the path, so they concern the very file that is read even if the name is
 * replaced meanwhile.
 */
#include "updater/UpdateFileReader.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/UniqueFd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateFileReader {

QByteArray read(const QString &path, qint64 cap)
{
    using Kind = FileError::Kind;
    // O_NONBLOCK keeps a FIFO at the name from blocking the open; fstat refuses it next.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isValid()) {
        // errno is saved first because later calls may change it.
        const int code = errno;
        // O_NOFOLLOW reports a link as ELOOP; it is passed on as EINVAL, like other entries that
        // are not regular files.
        FileError::throwFromErrno(code == ENOENT ? Kind::noSuchFile : Kind::readFailed, path, code == ELOOP ? EINVAL : code);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        FileError::throwFromErrno(Kind::readFailed, path);
    if (!S_ISREG(info.st_mode))
        FileError::throwFromErrno(Kind::readFailed, path, EINVAL);
    if (info.st_size > cap)
        FileError::throwFromErrno(Kind::readFailed, path, EFBIG);
    QByteArray data;
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            FileError::throwFromErrno(Kind::readFailed, path);
        }
        if (count == 0)
            break;
        // The file can grow after fstat, so the cap is checked again per piece. Exactly cap bytes
        // are allowed: with 64, the 65th fails.
        if (data.size() + count > cap)
            FileError::throwFromErrno(Kind::readFailed, path, EFBIG);
        data.append(buffer, count);
    }
    return data;
}

bool isRegularFile(const QString &path)
{
    // lstat looks at the entry itself, so a link to a regular file gives false, as does a missing
    // path.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace UpdateFileReader
