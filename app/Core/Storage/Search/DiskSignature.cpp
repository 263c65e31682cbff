/*
 * Builds and updates a sorted list of memo file stamps, keyed by day and a number for the file
 * name. scan() has the worker pool run scanDay() for each day and joins the results in day order;
 * ofDay() builds the same form from stamps already at hand. refresh(), remove() and stamp() find
 * their entry by binary search, so each change has to keep the list sorted. The numbers of less
 * usual names come from a table shared by all signatures of the process.
 */
#include "Core/Storage/Search/DiskSignature.h"

#include "Core/Concurrency/WorkerPool.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DiskPaths.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <dirent.h>

namespace {
char16_t codeUnit(QChar c)
{
    return c.unicode();
}

char16_t codeUnit(char c)
{
    // Through uchar, as a plain char may be signed and a byte above 127 would otherwise widen to a
    // wrong code unit.
    return uchar(c);
}

// Day folders repeat the same few file names ("001.md", "002.md", ...): keys hold a
// number for each name instead of the name. A name of one to seven ASCII digits and
// ".md", nearly every name, is numbered by its digits and their count, above any number
// the table of other names hands out, without a lookup or a lock.
template <typename Name>
std::optional<quint32> digitNameId(Name name)
{
    constexpr qsizetype suffixLength = 3;
    const qsizetype digits = name.size() - suffixLength;
    // The length test comes first, so a name shorter than four characters is never indexed. Seven
    // digits are the limit because 9999999 still fits the 24 bits below the digit count, while
    // eight digits could spill into it.
    if (digits < 1 || digits > 7 || codeUnit(name[digits]) != u'.' || codeUnit(name[digits + 1]) != u'm'
        || codeUnit(name[digits + 2]) != u'd')
        return std::nullopt;
    quint32 value = 0;
    for (qsizetype i = 0; i < digits; ++i) {
        const char16_t c = codeUnit(name[i]);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    // Bit 31 marks a digit name, the count sits from bit 24 up and the value below it: "007.md"
    // gives 0x83000007 and "7.md" 0x81000007, so leading zeros keep names apart.
    return quint32(1) << 31 | quint32(digits) << 24 | value;
}

quint32 tableNameId(const QByteArray &name)
{
    // Never torn down: a load on the worker pool may still be reading while the process exits.
    struct NameTable {
        std::mutex mutex;
        QHash<QByteArray, quint32> ids;
    };
    static NameTable *const table = new NameTable;
    const std::lock_guard locker(table->mutex);
    auto it = table->ids.constFind(name);
    // A new name gets the table's size before the insertion: 0, then 1, and so on. Numbers follow
    // the order in which names are first seen, so they hold only within this process.
    if (it == table->ids.constEnd())
        it = table->ids.insert(name, quint32(table->ids.size()));
    return it.value();
}

quint32 fileNameId(QByteArrayView name)
{
    if (const std::optional<quint32> id = digitNameId(name))
        return *id;
    return tableNameId(name.toByteArray());
}

quint32 fileNameId(const QString &name)
{
    if (const std::optional<quint32> id = digitNameId(QStringView(name)))
        return *id;
    return tableNameId(QFile::encodeName(name));
}

bool isMemoFileName(const char *name)
{
    // Covers the "." and ".." entries of a listing as well.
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
        // Looked up relative to the open folder, so the stamp belongs to the folder being listed
        // even if its path changes meanwhile. The descriptor belongs to `folder` and is closed
        // with it.
        if (const std::optional<FileStamp> stamp = FileStamp::ofRegularFile(folderFd, entry->d_name))
            entries.append(Entry{Key{day, fileNameId(QByteArrayView(entry->d_name))}, *stamp});
    }
    ::closedir(folder);
    // readdir() promises no order, while the searches and the comparison of two signatures need
    // one.
    signature.sortKeys();
    return signature;
}

DiskSignature DiskSignature::ofDay(const QDate &day, const QList<std::pair<QString, FileStamp>> &files)
{
    DiskSignature signature;
    signature.m_entries.reserve(files.size());
    for (const auto &[name, stamp] : files)
        signature.m_entries.append(Entry{Key{day, fileNameId(name)}, stamp});
    signature.sortKeys();
    return signature;
}

void DiskSignature::sortKeys()
{
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
}

// Nothing is sorted again here: an earlier or equal day in `laterDays` would break the order
// find() and stamp() rely on.
void DiskSignature::append(const DiskSignature &laterDays)
{
    m_entries.append(laterDays.m_entries);
}

DiskSignature DiskSignature::scan(const DiskPaths &paths, const QList<QDate> &days)
{
    // `days` may come in any order, but joined() needs them ascending. A day must not appear
    // twice, as its keys would then be repeated.
    QList<QDate> ascending = days;
    std::sort(ascending.begin(), ascending.end());
    QList<DiskSignature> perDay(ascending.size());
    // Taken once before the parallel loop, so that no worker goes through the list's own access,
    // which may detach. Each index writes only its own slot, which needs no lock.
    DiskSignature *const daySlots = perDay.data();
    const CancellationError::LoopCheck check;
    WorkerPool::shared().forEach(ascending.size(), [&](qsizetype index) {
        if (!check.stops())
            daySlots[index] = scanDay(paths, ascending.at(index));
    });
    // Days left out would read as memo files gone.
    check.throwIfCutShort();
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

// Numbers the name the same way a scan does, so the key matches the entry the scan made for that
// file.
DiskSignature::Key DiskSignature::keyOf(const QDate &day, int seqNumber)
{
    return Key{day, fileNameId(DiskPaths::memoFileName(seqNumber))};
}

// Gives the first entry not below `key`: the entry itself, or the place to insert it, possibly the
// end. Callers must compare the key before using it as a match.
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
        // `it` is where the key belongs, so inserting there keeps the list sorted without another
        // sort.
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
