/*
 * Finds the package a manifest names and computes file hashes for comparison. The name is checked
 * as text before it is joined to the update folder, and the entry found there is then checked for
 * its type without following links. Hashing streams the file through one reused buffer, so memory
 * use does not grow with the package.
 */
#include "updater/UpdateArchive.h"

#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/UniqueFd.h"
#include "updater/UpdateFailure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateInstaller {

QString archivePath(const UpdateManifest &manifest, const QString &updatesDir)
{
    const QString name = manifest.archiveName.value_or(defaultArchiveName);
    const Failure invalid(QStringLiteral("更新包路径无效，请重新制作更新包"));
    // The name must be a single path component: "a/b.zip" fails because its file name is just
    // "b.zip".
    if (name.isEmpty() || name != QFileInfo(name).fileName() || name == QLatin1String(".")
        || name == QLatin1String("..") || !name.endsWith(QLatin1String(".zip")) || name.contains(QLatin1Char('\\')))
        throw invalid;
    const QString path = updatesDir + QLatin1Char('/') + name;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        // ENOTDIR means a parent in the path is no folder, which counts as missing too; other
        // errors, such as denied access, are reported as read failures.
        if (errno == ENOENT || errno == ENOTDIR)
            throw Failure(QStringLiteral("更新包缺失，请重新制作更新包后再检查"));
        FileError::throwFromErrno(FileError::Kind::readFailed, path);
    }
    // A link could point at a device that never ends, a FIFO would block the copy.
    if (!S_ISREG(info.st_mode))
        throw invalid;
    return path;
}

QString digest(const QString &path)
{
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isValid())
        FileError::throwFromErrno(FileError::Kind::readFailed, path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer.data(), size_t(buffer.size()));
        if (count < 0) {
            // A signal interrupted the read before any data came, so it is simply repeated.
            if (errno == EINTR)
                continue;
            FileError::throwFromErrno(FileError::Kind::readFailed, path);
        }
        if (count == 0)
            break;
        // A read may return less than the buffer holds; only the first count bytes are new, the
        // rest is stale.
        hash.addData(QByteArrayView(buffer.constData(), count));
        // A package or an application folder takes a while: a stop is taken between pieces.
        CancellationError::throwIfRequested();
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool isSha256Text(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        // Plain ASCII ranges: QChar's own digit test would also accept digits of other scripts.
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return false;
    }
    return true;
}

} // namespace UpdateInstaller
