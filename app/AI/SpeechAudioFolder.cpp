/*
 * Writes synthesised audio into a private folder, one new file per call. Each write first creates
 * or checks the folder, then opens a file under a random name, and returns the path only once all
 * bytes are written and the file has closed without error. On a failure after opening, the partial
 * file is removed.
 */
#include "AI/SpeechAudioFolder.h"

#include "Core/Storage/FileError.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = FileError::Kind;

QString newFileName()
{
    // Upper-case digits from the first UUID group, as in "tts_1A2B3C4D.mp3".
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("tts_") + uuid.left(8) + QStringLiteral(".mp3");
}

void writeAll(int descriptor, const QByteArray &bytes, const QString &path)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped. An
        // interrupted call is repeated, not reported.
        const ssize_t count = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            FileError::throwFromErrno(Kind::writeFailed, path);
        written += count;
    }
}

} // namespace

SpeechAudioFolder SpeechAudioFolder::standard()
{
    // The user id in the name keeps users who share one temporary folder apart.
    return SpeechAudioFolder(QDir::tempPath() + QStringLiteral("/zavelo-speech-%1").arg(::geteuid()));
}

void SpeechAudioFolder::makePrivate() const
{
    const QByteArray native = QFile::encodeName(m_path);
    // An existing entry is accepted for now; the checks below decide whether it can be used.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        FileError::throwFromErrno(Kind::createFolderFailed, m_path);
    struct stat status {};
    // lstat looks at the entry itself, where stat would follow a link and describe its target.
    if (::lstat(native.constData(), &status) != 0)
        FileError::throwFromErrno(Kind::createFolderFailed, m_path);
    // Someone else's folder, or a link planted under our name, is never written into.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        FileError::throwFromErrno(Kind::createFolderFailed, m_path, EACCES);
    // The mask includes the set-id and sticky bits, so a folder with any of them is also reset to
    // plain 0700.
    if ((status.st_mode & 07777) != S_IRWXU && ::chmod(native.constData(), S_IRWXU) != 0)
        FileError::throwFromErrno(Kind::createFolderFailed, m_path);
}

QString SpeechAudioFolder::write(const QByteArray &audio) const
{
    makePrivate();
    for (;;) {
        const QString path = m_path + QLatin1Char('/') + newFileName();
        const int descriptor = ::open(QFile::encodeName(path).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (descriptor < 0 && errno == EEXIST)
            continue; // a name already taken: draw another
        if (descriptor < 0)
            FileError::throwFromErrno(Kind::writeFailed, path);
        try {
            writeAll(descriptor, audio, path);
        } catch (...) {
            ::close(descriptor);
            ::unlink(QFile::encodeName(path).constData());
            throw;
        }
        // Some file systems report a failed write only on closing, so success is not certain
        // before this.
        if (::close(descriptor) != 0) {
            // Saved first, because unlink may overwrite errno.
            const int code = errno;
            ::unlink(QFile::encodeName(path).constData());
            FileError::throwFromErrno(Kind::writeFailed, path, code);
        }
        return path;
    }
}
