/*
 * Makes the copy in one pass: the gate opens the target's folder for a change and the source for
 * reading, then the new file is created in that open folder, filled, flushed and closed, and
 * unlinked again if a step after its creation throws.
 */
#include "Core/Storage/OwnerOnlyCopyKit.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/OpenFolder.h"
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
    const QFileInfo target(to);
    const OpenFolder folder = files.openFolderToChange(target.path(), FileError::Kind::writeFailed);
    const UniqueFd source = RootFiles::openRegularFile(from);
    const QByteArray name = QFile::encodeName(target.fileName());
    // O_EXCL checks the name and takes it in one step, so a file that appears at the last moment
    // gives EEXIST, not an overwrite.
    UniqueFd copy(::openat(folder.fd(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           S_IRUSR | S_IWUSR));
    if (!copy.isValid()) {
        if (errno == EEXIST)
            return false;
        FileError::throwFromErrno(FileError::Kind::writeFailed, to);
    }
    try {
        FileKit::copyContent(source.get(), copy.get(), from, to);
        // A write error may show only here, so both results count before the copy is reported as
        // made.
        if (::fsync(copy.get()) != 0 || copy.close() != 0)
            FileError::throwFromErrno(FileError::Kind::writeFailed, to);
    } catch (...) {
        ::unlinkat(folder.fd(), name.constData(), 0);
        throw;
    }
    return true;
}

} // namespace OwnerOnlyCopyKit
