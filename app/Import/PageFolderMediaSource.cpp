/*
 * Resolves a media reference to an open regular file below one folder and reads it through that
 * descriptor. The three public reads all begin with open(), so its path checks and the size it
 * took hold for the very file that is then read. load() asks the shared budget before gathering
 * the whole file, while stream() takes only the piece length from the budget and passes the bytes
 * on.
 */
#include "Import/PageFolderMediaSource.h"

#include "Core/PatternKit.h"
#include "Import/FlomoMediaRef.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool pageFolderHasScheme(const QString &path)
{
    static const QRegularExpression scheme = *PatternKit::compile(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(path).hasMatch();
}

// A NUL character is refused because the name goes to openat() as a C string, which would end
// there and name something other than what was checked.
bool pageFolderComponentIsPlain(const QString &component)
{
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..")
        && !component.contains(QChar(u'\0'));
}

// Reads `size` bytes from the open file in pieces of at most `piece`, handing each to
// `take`; false when the file ends early, fails or the taker stops.
bool pageFolderRead(int fd, qint64 size, qint64 piece, const FlomoMediaSource::Take &take)
{
    // The buffer holds at least one byte unless the file is empty, so a piece limit of 0 cannot
    // stall the loop. With size 10 and piece 4 the reads ask for at most 4, 4 and 2 bytes; with
    // size 0 the taker is not called and the result is true.
    QByteArray buffer(std::min(size, std::max<qint64>(piece, 1)), Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::read(fd, buffer.data(), size_t(std::min<qint64>(size - done, buffer.size())));
        // A signal arrived before any byte was read, so the same range is asked for again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
        if (!take(QByteArrayView(buffer.constData(), got)))
            return false;
    }
    return true;
}
} // namespace

PageFolderMediaSource::PageFolderMediaSource(QString folder, MediaReadBudget &budget)
    : m_folder(std::move(folder)), m_budget(budget)
{
}

std::optional<PageFolderMediaSource::OpenFile> PageFolderMediaSource::open(const QString &reference) const
{
    const QString path = FlomoMediaRef::normalized(reference);
    if (path.isEmpty() || pageFolderHasScheme(path))
        return std::nullopt;
    const QStringList components = path.split(QLatin1Char('/'));
    for (const QString &component : components) {
        if (!pageFolderComponentIsPlain(component))
            return std::nullopt;
    }

    // Only the folder itself may be a symbolic link, as O_NOFOLLOW is set for the components below
    // it. For "img/2024/a.png" the loop opens "img", then "2024" relative to it, and leaves
    // "a.png" for the last open; a failed step ends the loop.
    UniqueFd directory(::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; directory.isValid() && i + 1 < components.size(); ++i) {
        directory = UniqueFd(::openat(directory.get(), QFile::encodeName(components[i]).constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!directory.isValid())
        return std::nullopt;
    // Non-blocking, so that a named pipe planted in the export cannot hold the import.
    UniqueFd file(::openat(directory.get(), QFile::encodeName(components.last()).constData(),
                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    // Type and size are asked of the open descriptor, not of the path, so a file swapped in under
    // the same name meanwhile cannot slip past the check.
    struct stat status {};
    if (!file.isValid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return OpenFile{std::move(file), status.st_size};
}

std::optional<qint64> PageFolderMediaSource::size(const QString &reference)
{
    const std::optional<OpenFile> file = open(reference);
    return file ? std::optional<qint64>(file->size) : std::nullopt;
}

std::optional<QByteArray> PageFolderMediaSource::load(const QString &reference)
{
    const std::optional<OpenFile> file = open(reference);
    // The budget comes before the reserve, so a refused file costs no memory.
    if (!file || !m_budget.admit(file->size))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(file->size);
    // This taker never stops the read, so false means the file ended early or failed, and the
    // partial bytes are dropped.
    const bool whole = pageFolderRead(file->fd.get(), file->size, m_budget.limits().piece, [&](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    return whole ? std::optional<QByteArray>(bytes) : std::nullopt;
}

bool PageFolderMediaSource::stream(const QString &reference, const Take &take)
{
    const std::optional<OpenFile> file = open(reference);
    return file && pageFolderRead(file->fd.get(), file->size, m_budget.limits().piece, take);
}
