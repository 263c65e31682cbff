#include "Core/Feishu/FeishuLogStore.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/UniqueFd.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FeishuLogStoreRegistry {
    std::mutex lock;
    QHash<QString, FeishuLogStore *> stores;
};

FeishuLogStoreRegistry &feishuLogStoreRegistry()
{
    // Never destroyed: the bridge may append while statics are torn down.
    static auto *registry = new FeishuLogStoreRegistry;
    return *registry;
}

void FeishuLogStoreReportFailure(const QString &reason)
{
    qCCritical(Logger::feishu).noquote() << QStringLiteral("日志追加失败：") + reason;
}

} // namespace

FeishuLogStore &FeishuLogStore::shared(const DiskPaths &paths)
{
    // The write coordinator already canonicalises roots; one key for both registries.
    const QString key = DataWriteCoordinator::shared(paths.rootPath()).canonicalRoot();
    FeishuLogStoreRegistry &registry = feishuLogStoreRegistry();
    const std::lock_guard guard(registry.lock);
    FeishuLogStore *&store = registry.stores[key];
    if (!store)
        store = new FeishuLogStore(DiskPaths(key));
    return *store;
}

FeishuLogStore::FeishuLogStore(const DiskPaths &paths)
    : m_files(paths.rootPath()), m_metaDir(paths.metaDir()), m_filePath(paths.metaDir() + QLatin1Char('/') + fileName)
{
}

void FeishuLogStore::append(const FeishuLogEntry &entry)
{
    const std::lock_guard guard(m_lock);
    try {
        m_files.makePath(m_metaDir);
    } catch (const FileError &error) {
        FeishuLogStoreReportFailure(error.message());
        return;
    }
    // The log is read before the first append too, so the file is trimmed even when the
    // page that shows it is never opened.
    if (!m_cache)
        m_cache = readLog();
    if (!appendLine(entry.toJsonLine() + '\n'))
        return;
    m_cache->append(entry);
    if (m_cache->size() > maximumEntries) {
        m_cache->remove(0, m_cache->size() - maximumEntries);
        rewrite(*m_cache);
    }
}

bool FeishuLogStore::appendLine(const QByteArray &line)
{
    const QByteArray path = QFile::encodeName(m_filePath);
    // Appended only to a regular file of the root's own meta folder: a link there could lead
    // anywhere, and a named pipe would block the open until some reader came.
    UniqueFd file(::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat status {};
    if (file.isValid() && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))) {
        FeishuLogStoreReportFailure(FileError::notRegularFile(m_filePath).message());
        return false;
    }
    if (!file.isValid()) {
        FeishuLogStoreReportFailure(FileError::fromErrno(FileError::Kind::writeFailed, m_filePath, errno).message());
        return false;
    }
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t count = ::write(file.get(), line.constData() + written, static_cast<size_t>(line.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            FeishuLogStoreReportFailure(FileError::fromErrno(FileError::Kind::writeFailed, m_filePath, errno).message());
            return false;
        }
        written += count;
    }
    return true;
}

void FeishuLogStore::rewrite(const QList<FeishuLogEntry> &entries)
{
    QByteArray content;
    for (const FeishuLogEntry &entry : entries)
        content += entry.toJsonLine() + '\n';
    try {
        m_files.writeAtomically(m_filePath, content);
    } catch (const FileError &) {
        // Nothing is lost: the cache keeps the newest entries, and the next rewrite tries again.
    }
}

QList<FeishuLogEntry> FeishuLogStore::load()
{
    const std::lock_guard guard(m_lock);
    if (!m_cache)
        m_cache = readLog();
    return *m_cache;
}

QList<FeishuLogEntry> FeishuLogStore::readLog() const
{
    QList<FeishuLogEntry> entries;
    try {
        const QByteArray content = m_files.readFile(m_filePath, ReadLimits::record);
        for (const QByteArray &line : content.split('\n')) {
            if (line.isEmpty())
                continue;
            if (auto entry = FeishuLogEntry::fromJson(line))
                entries.append(std::move(*entry));
        }
    } catch (const FileError &) {
        // A missing or unreadable log is an empty one.
    }
    if (entries.size() > maximumEntries)
        entries.remove(0, entries.size() - maximumEntries);
    return entries;
}

void FeishuLogStore::clear()
{
    const std::lock_guard guard(m_lock);
    m_cache = QList<FeishuLogEntry>();
    try {
        m_files.removeFile(m_filePath);
    } catch (const FileError &) {
        // Nothing to delete, or it cannot be: the list is empty either way.
    }
}

void FeishuLogStore::notifyChange()
{
    NotificationCenter::shared().post(NotificationNames::feishuLogChanged);
}
