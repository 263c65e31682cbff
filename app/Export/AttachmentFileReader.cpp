#include "Export/AttachmentFileReader.h"

#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/UniqueFd.h"
#include "Core/Storage/VersionStore.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<QByteArray> AttachmentFileReader::read(const QString &name, const QDate &day) const
{
    if (!VersionStore::isSafeFilename(name))
        return std::nullopt;
    const QByteArray path = QFile::encodeName(m_attachments.filePath(name, day));
    // O_NONBLOCK keeps a named pipe from stalling the export; it is refused just below.
    UniqueFd file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.isValid())
        return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;

    QByteArray content;
    content.reserve(qsizetype(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0)
            return content;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        content.append(buffer, qsizetype(count));
    }
}

std::optional<QString> AttachmentFileReader::referablePath(const QString &name, const QDate &day) const
{
    if (!VersionStore::isSafeFilename(name))
        return std::nullopt;
    const QString path = m_attachments.filePath(name, day);
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? std::optional<QString>(path) : std::nullopt;
    if (!S_ISREG(status.st_mode))
        return std::nullopt;
    return path;
}
