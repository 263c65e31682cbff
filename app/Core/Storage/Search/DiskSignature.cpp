#include "Core/Storage/Search/DiskSignature.h"

#include "Core/Concurrency/WorkerPool.h"
#include "Core/Storage/DiskPaths.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <dirent.h>

namespace {
// Day folders repeat the same few file names ("001.md", "002.md", ...): keys hold a
// number for each name instead of the name.
quint32 fileNameId(const QByteArray &name)
{
    static std::mutex mutex;
    static QHash<QByteArray, quint32> ids;
    const std::lock_guard locker(mutex);
    auto it = ids.constFind(name);
    if (it == ids.constEnd())
        it = ids.insert(name, quint32(ids.size()));
    return it.value();
}

bool isMemoFileName(const char *name)
{
    if (name[0] == '.')
        return false; // hidden
    const size_t length = std::strlen(name);
    return length > 3 && std::strcmp(name + length - 3, ".md") == 0;
}
} // namespace

DiskSignature DiskSignature::scanDay(const DiskPaths &paths, const QDate &day)
{
    DiskSignature signature;
    QList<Entry> &entries = signature.m_entries;
    DIR *folder = ::opendir(QFile::encodeName(paths.dayDir(day)).constData());
    if (!folder)
        return signature;
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isMemoFileName(entry->d_name))
            continue;
        if (const std::optional<FileStamp> stamp = FileStamp::ofRegularFile(folderFd, entry->d_name))
            entries.append(Entry{Key{day, fileNameId(QByteArray(entry->d_name))}, *stamp});
    }
    ::closedir(folder);
    signature.sortKeys();
    return signature;
}

DiskSignature DiskSignature::ofDay(const QDate &day, const QList<std::pair<QString, FileStamp>> &files)
{
    DiskSignature signature;
    signature.m_entries.reserve(files.size());
    for (const auto &[name, stamp] : files)
        signature.m_entries.append(Entry{Key{day, fileNameId(QFile::encodeName(name))}, stamp});
    signature.sortKeys();
    return signature;
}

void DiskSignature::sortKeys()
{
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
}

void DiskSignature::append(const DiskSignature &laterDays)
{
    m_entries.append(laterDays.m_entries);
}

DiskSignature DiskSignature::scan(const DiskPaths &paths, const QList<QDate> &days)
{
    QList<QDate> ascending = days;
    std::sort(ascending.begin(), ascending.end());
    QList<DiskSignature> perDay(ascending.size());
    DiskSignature *const daySlots = perDay.data();
    WorkerPool::shared().forEach(ascending.size(),
                                 [&](qsizetype index) { daySlots[index] = scanDay(paths, ascending.at(index)); });
    return joined(perDay);
}

DiskSignature DiskSignature::joined(const QList<DiskSignature> &days)
{
    DiskSignature signature;
    qsizetype total = 0;
    for (const DiskSignature &day : days)
        total += day.size();
    signature.m_entries.reserve(total);
    for (const DiskSignature &day : days)
        signature.append(day);
    return signature;
}

DiskSignature::Key DiskSignature::keyOf(const QDate &day, int seqNumber)
{
    return Key{day, fileNameId(QFile::encodeName(DiskPaths::memoFileName(seqNumber)))};
}

QList<DiskSignature::Entry>::iterator DiskSignature::find(const Key &key)
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                            [](const Entry &entry, const Key &wanted) { return entry.key < wanted; });
}

void DiskSignature::refresh(const DiskPaths &paths, const QDate &day, int seqNumber)
{
    const Key key = keyOf(day, seqNumber);
    const std::optional<FileStamp> stamp = FileStamp::of(paths.memoPath(day, seqNumber));
    auto it = find(key);
    const bool present = it != m_entries.end() && it->key == key;
    if (!stamp) {
        if (present)
            m_entries.erase(it);
    } else if (present) {
        it->stamp = *stamp;
    } else {
        m_entries.insert(it, Entry{key, *stamp});
    }
}

void DiskSignature::remove(const Key &key)
{
    auto it = find(key);
    if (it != m_entries.end() && it->key == key)
        m_entries.erase(it);
}

std::optional<FileStamp> DiskSignature::stamp(const Key &key) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry &entry, const Key &wanted) { return entry.key < wanted; });
    if (it == m_entries.end() || !(it->key == key))
        return std::nullopt;
    return it->stamp;
}
