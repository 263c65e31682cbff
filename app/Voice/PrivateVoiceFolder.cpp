#include "Voice/PrivateVoiceFolder.h"

#include "Core/Storage/FileError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileError::Kind;

// The folder at `path` must be a real folder of this user's with no access for others.
void requireOwnPrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0)
        FileError::throwFromErrno(Kind::createFolderFailed, path);
    // Someone else's folder, or a link planted under our name, is never written into.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        FileError::throwFromErrno(Kind::createFolderFailed, path, EACCES);
    if ((status.st_mode & 07777) != S_IRWXU && ::chmod(native.constData(), S_IRWXU) != 0)
        FileError::throwFromErrno(Kind::createFolderFailed, path);
}

} // namespace

PrivateVoiceFolder PrivateVoiceFolder::standard()
{
    return PrivateVoiceFolder(QDir::tempPath() + QStringLiteral("/zavelo-voice-%1").arg(::geteuid()));
}

void PrivateVoiceFolder::ensure() const
{
    if (::mkdir(QFile::encodeName(m_path).constData(), S_IRWXU) != 0 && errno != EEXIST)
        FileError::throwFromErrno(Kind::createFolderFailed, m_path);
    requireOwnPrivateFolder(m_path);
}

QString PrivateVoiceFolder::makeChild(const QString &name) const
{
    ensure();
    const QString child = m_path + QLatin1Char('/') + name;
    if (::mkdir(QFile::encodeName(child).constData(), S_IRWXU) != 0)
        FileError::throwFromErrno(Kind::createFolderFailed, child);
    return child;
}
