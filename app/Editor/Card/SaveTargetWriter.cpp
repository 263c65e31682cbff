/*
 * Copies an open file to a temporary neighbour of the target, then swaps it in by rename.
 */
#include "Editor/Card/SaveTargetWriter.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/UniqueFd.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void SaveTargetWriter::replaceWithCopy(int source, const QString &sourcePath, const QString &target)
{
    using Kind = FileError::Kind;
    const QFileInfo place(target);
    // mkostemp() writes the chosen name back into `pattern`: for a.png it becomes something like
    // .a.png.k3Xq9Z, which rename and unlink then use.
    QByteArray pattern = QFile::encodeName(place.absolutePath() + QStringLiteral("/.") + place.fileName()
                                           + QStringLiteral(".XXXXXX"));
    UniqueFd temporary(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!temporary.isValid())
        FileError::throwFromErrno(Kind::writeFailed, target);
    try {
        FileKit::copyContent(source, temporary.get(), sourcePath, target);
        // mkostemp() creates the file as 0600, hence the wider mode. Syncing before the rename
        // keeps the target's name from reaching unwritten data after a crash.
        if (::fchmod(temporary.get(), 0644) != 0 || ::fsync(temporary.get()) != 0 || temporary.close() != 0)
            FileError::throwFromErrno(Kind::writeFailed, target);
        if (::rename(pattern.constData(), QFile::encodeName(target).constData()) != 0)
            FileError::throwFromErrno(Kind::writeFailed, target);
    } catch (...) {
        ::unlink(pattern.constData());
        throw;
    }
}
