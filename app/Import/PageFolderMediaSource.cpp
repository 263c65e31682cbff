#include "Import/PageFolderMediaSource.h"

#include "Core/PatternKit.h"
#include "Core/Storage/UniqueFd.h"
#include "Import/FlomoMediaRef.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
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

bool pageFolderComponentIsPlain(const QString &component)
{
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..")
        && !component.contains(QChar(u'\0'));
}

std::optional<QByteArray> pageFolderReadAll(int fd, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return bytes;
}
} // namespace

PageFolderMediaSource::PageFolderMediaSource(QString folder, MediaReadBudget &budget)
    : m_folder(std::move(folder)), m_budget(budget)
{
}

std::optional<QByteArray> PageFolderMediaSource::load(const QString &reference)
{
    const QString path = FlomoMediaRef::normalized(reference);
    if (path.isEmpty() || pageFolderHasScheme(path))
        return std::nullopt;
    const QStringList components = path.split(QLatin1Char('/'));
    for (const QString &component : components) {
        if (!pageFolderComponentIsPlain(component))
            return std::nullopt;
    }

    auto directory =
        std::make_unique<UniqueFd>(::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (qsizetype i = 0; directory->isValid() && i + 1 < components.size(); ++i) {
        directory = std::make_unique<UniqueFd>(::openat(directory->get(), QFile::encodeName(components[i]).constData(),
                                                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!directory->isValid())
        return std::nullopt;
    // Non-blocking, so that a named pipe planted in the export cannot hold the import.
    const UniqueFd file(::openat(directory->get(), QFile::encodeName(components.last()).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file.isValid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    if (!m_budget.admit(status.st_size))
        return std::nullopt;
    return pageFolderReadAll(file.get(), status.st_size);
}
