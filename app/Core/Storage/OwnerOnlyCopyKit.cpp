#include "Core/Storage/OwnerOnlyCopyKit.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnlyCopyKit {

bool copyIfFree(const RootFiles &files, const QString &from, const QString &to)
{
    files.requireInside(QFileInfo(to).path(), FileError::Kind::writeFailed);
    const UniqueFd source = files.openRegularFile(from);
    const QByteArray target = QFile::encodeName(to);
    UniqueFd copy(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!copy.isValid()) {
        if (errno == EEXIST)
            return false;
        FileError::throwFromErrno(FileError::Kind::writeFailed, to);
    }
    try {
        FileKit::copyContent(source.get(), copy.get(), from, to);
        if (::fsync(copy.get()) != 0 || copy.close() != 0)
            FileError::throwFromErrno(FileError::Kind::writeFailed, to);
    } catch (...) {
        ::unlink(target.constData());
        throw;
    }
    return true;
}

} // namespace OwnerOnlyCopyKit
