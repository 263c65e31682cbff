/*
 * Opens attachment files by stored name and reads them in pieces under a byte limit. Both open and
 * referablePath get their path from pathOf, which refuses an unsafe name before a path is built. A
 * descriptor from open goes on to readPieces, which enforces the limit again while reading,
 * because a file can grow after its size was checked.
 */
#include "Export/AttachmentFileReader.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

AttachmentFileReader::AttachmentFileReader(const AttachmentManager &attachments, qint64 limit)
    : m_attachments(attachments), m_limit(limit)
{
}

std::optional<QString> AttachmentFileReader::pathOf(const QString &name, const QDate &day) const
{
    if (!VersionStore::isSafeFilename(name))
        return std::nullopt;
    return m_attachments.filePath(name, day);
}

UniqueFd AttachmentFileReader::open(const QString &name, const QDate &day) const
{
    const std::optional<QString> path = pathOf(name, day);
    if (!path)
        return UniqueFd(-1);
    try {
        UniqueFd file = RootFiles::openRegularFile(*path);
        struct stat status {};
        // The size comes from the open descriptor, not the path, so it belongs to the very file
        // that will be read.
        if (::fstat(file.get(), &status) != 0 || status.st_size > m_limit)
            return UniqueFd(-1);
        return file;
    } catch (const FileError &) {
        return UniqueFd(-1);
    }
}

bool AttachmentFileReader::readPieces(const UniqueFd &file, const Piece &piece) const
{
    QByteArray buffer(pieceSize, Qt::Uninitialized);
    qint64 total = 0;
    bool ended = false;
    while (!ended) {
        // Only whole pieces go on before the end: each one encodes by itself.
        qsizetype filled = 0;
        while (filled < pieceSize && !ended) {
            // With a limit of 100000 the pieces are 49152, 49152 and 1696 bytes; then room is 0,
            // which counts as the end.
            const qint64 room = std::min<qint64>(pieceSize - filled, m_limit - total - filled);
            const ssize_t count = room > 0 ? ::read(file.get(), buffer.data() + filled, size_t(room)) : 0;
            // A signal interrupted the read before it got any bytes, so it is simply tried again.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                qCCritical(Logger::app) << "export: reading an attachment failed:" << std::strerror(errno);
            // Bytes gathered before an error still go to the callback below, and the result stays
            // true.
            if (count <= 0)
                ended = true;
            else
                filled += count;
        }
        total += filled;
        if (filled > 0 && !piece(QByteArrayView(buffer.constData(), filled)))
            return false;
    }
    return true;
}

std::optional<QString> AttachmentFileReader::referablePath(const QString &name, const QDate &day) const
{
    const std::optional<QString> path = pathOf(name, day);
    if (!path)
        return std::nullopt;
    try {
        // The opened file is dropped at once; the call only shows whether the gate throws.
        RootFiles::openRegularFile(*path);
        return path;
    } catch (const FileError &error) {
        return error.kind() == FileError::Kind::noSuchFile ? path : std::nullopt;
    }
}
