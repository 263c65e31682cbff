#include "Core/Storage/Search/SearchIndex.h"

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/WorkerPool.h"
#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ProcessExitRelease.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DayFolderReader.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/Search/SearchQuery.h"
#include "Core/Storage/Search/StringInterner.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Searches test this many entries per parallel work item; small enough that a limited
// search stops soon after its last result, large enough to keep the overhead low.
constexpr qsizetype searchBlockSize = 4096;
// Results are built in chunks of this many, so a limited search builds its few at once.
constexpr qsizetype resultChunkSize = 256;
// Days read in one parallel pass while the index loads (about a year of days).
constexpr qsizetype loadBatchDays = 384;

// "yyyy-MM-dd:NNNNNN", the sort key of a memo in the tag statistics.
QString tagDateKey(const MemoEntry &entry)
{
    return DateKit::dayText(entry.date) + QLatin1Char(':')
        + QStringLiteral("%1").arg(entry.memo->seqNumber, 6, 10, QLatin1Char('0'));
}
} // namespace

SearchIndex::SearchIndex(DiskPaths paths)
    : m_paths(std::move(paths))
{
}

// ---- Loading --------------------------------------------------------------------------

SearchIndex::Cache SearchIndex::ensureCache() const
{
    {
        const std::lock_guard locker(m_lock);
        if (m_cache)
            return *m_cache;
    }
    const std::lock_guard building(m_buildLock);
    std::unique_lock locker(m_lock);
    while (!m_cache) {
        const quint64 startGeneration = m_generation;
        locker.unlock();
        // A load cut short by a stop throws and installs nothing; each reader waiting for
        // the lock then finds the same stop before it reads a day, and throws in turn.
        Load load = loadAllEntries();
        locker.lock();
        if (m_generation == startGeneration) {
            m_cache = std::move(load.cache);
            m_builtSignature = std::move(load.signature);
        }
        // Otherwise a write, removal or drop happened meanwhile: load again.
    }
    return *m_cache;
}

bool SearchIndex::isCacheLoaded() const
{
    const std::lock_guard locker(m_lock);
    return m_cache.has_value();
}

DiskSignature SearchIndex::diskSignature() const
{
    // A folder without memo files adds no key, so every day folder is scanned as it is.
    return DiskSignature::scan(m_paths, DayStore(m_paths).listDayFolders());
}

SearchIndex::Load SearchIndex::loadAllEntries() const
{
    struct Day {
        QList<MemoEntry> entries;
        QList<SearchKey> keys;
    };
    // Asked between days: a quit ends the load within a day's read on each worker.
    const CancellationError::LoopCheck check;
    // Each folder is listed below anyway: one without memo files adds nothing.
    const QList<QDate> dates = DayStore(m_paths).listDayFolders();
    const DayFolderReader reader(m_paths);
    StringInterner interner;
    QList<DiskSignature> signatures(dates.size());
    DiskSignature *const signatureSlots = signatures.data();
    Load load;

    // Days come ascending and each is sorted: newest day first gives the common order.
    const auto appendBatch = [&](QList<Day> &days) {
        if (load.cache.entries.isEmpty() && !days.isEmpty()) {
            // Sized once, from the memos per day of the newest batch: growing the list as
            // it fills would move every memo again. Room left unused is never touched and
            // so never becomes resident.
            qsizetype batchMemos = 0;
            for (const Day &day : days)
                batchMemos += day.entries.size();
            const qsizetype expected = batchMemos * dates.size() / days.size();
            load.cache.entries.reserve(expected + expected / 4 + 64);
            load.cache.keys.reserve(expected + expected / 4 + 64);
        }
        for (auto day = days.rbegin(); day != days.rend(); ++day) {
            std::move(day->entries.begin(), day->entries.end(), std::back_inserter(load.cache.entries));
            std::move(day->keys.begin(), day->keys.end(), std::back_inserter(load.cache.keys));
        }
        days.clear();
    };

    // Days are read in batches, newest first. While one batch is read, one of the threads
    // appends the batch before it to the index, and its scratch lists are freed in time
    // to be reused for memos instead of being left scattered between them.
    QList<Day> previous;
    for (qsizetype batchEnd = dates.size(); batchEnd > 0; batchEnd -= loadBatchDays) {
        const qsizetype batchStart = std::max<qsizetype>(0, batchEnd - loadBatchDays);
        QList<Day> days(batchEnd - batchStart);
        Day *const daySlots = days.data();
        WorkerPool::shared().forEach(days.size() + 1, [&](qsizetype item) {
            if (item == 0) {
                appendBatch(previous);
                return;
            }
            if (check.stops())
                return;
            const qsizetype index = batchStart + item - 1;
            const QDate &date = dates.at(index);
            Day &day = daySlots[item - 1];
            // Each memo file is stamped from the file it is read from, before it is read: a
            // file that changes during the load shows up as a difference at the next
            // rebuildIfDiskChanged().
            QList<std::pair<QString, FileStamp>> stamps;
            const auto stamp = [&stamps](const QString &name, const struct stat &info) {
                stamps.append({name, FileStamp::of(info)});
            };
            QList<Memo> memos;
            try {
                memos = reader.read(date, stamp).memos;
                signatureSlots[index] = DiskSignature::ofDay(date, stamps);
            } catch (const FileError &error) {
                if (error.systemCode() == ENOTDIR)
                    return; // a file named like a day is no day
                // Its memos are missing from every view until a later load can read it; the
                // notice at start and the health check name the day to the user.
                qCCritical(Logger::storage).noquote()
                    << QStringLiteral("⚠️ SearchIndex: 无法读取日期目录 %1，其中的笔记没有载入：%2")
                           .arg(Logger::privateValue(DateKit::dayText(date)),
                                Logger::privateValue(error.message()));
                return;
            } catch (const std::exception &) {
                return; // contributes nothing until a later load
            }
            day.entries.reserve(memos.size());
            for (Memo &memo : memos) {
                interner.internFieldsOf(memo);
                day.entries.append(MemoEntry{date, std::move(memo)});
            }
            // A day's memos differ in number, so the order is total and needs no stable sort.
            std::sort(day.entries.begin(), day.entries.end(), MemoEntry::orderedBefore);
            day.keys.reserve(day.entries.size());
            for (const MemoEntry &entry : day.entries)
                day.keys.append(SearchKey::of(entry.memo));
        });
        check.throwIfCutShort();
        previous = std::move(days);
    }
    appendBatch(previous);

    // Room for the memos of the coming days, so the first saves do not copy the whole list.
    const qsizetype headroom = 64 + load.cache.entries.size() / 64;
    load.cache.entries.reserve(load.cache.entries.size() + headroom);
    load.cache.keys.reserve(load.cache.keys.size() + headroom);
    load.signature = DiskSignature::joined(signatures);
#if defined(__GLIBC__)
    // Reading and parsing a hundred thousand files leaves freed buffers in every worker's
    // heap: give them back rather than keep them beside the index.
    malloc_trim(0);
#endif
    return load;
}

QFuture<void> SearchIndex::warmUp()
{
    if (isCacheLoaded())
        return QtFuture::makeReadyFuture();
    return Background::run([this] { ensureCache(); });
}

// ---- Changes --------------------------------------------------------------------------

void SearchIndex::invalidateCache()
{
    const std::lock_guard locker(m_lock);
    ++m_generation;
    m_cache.reset();
    m_builtSignature.reset();
}

void SearchIndex::rebuildIndex()
{
    invalidateCache();
}

void SearchIndex::abandonAtExit()
{
    const std::lock_guard locker(m_lock);
    ++m_generation;
    if (m_cache)
        ProcessExitRelease::handOver(std::move(*m_cache));
    if (m_builtSignature)
        ProcessExitRelease::handOver(std::move(*m_builtSignature));
    m_cache.reset();
    m_builtSignature.reset();
}

bool SearchIndex::rebuildIfDiskChanged()
{
    for (;;) {
        std::unique_lock locker(m_lock);
        if (!m_cache)
            return false;
        const quint64 startGeneration = m_generation;
        locker.unlock();
        const DiskSignature current = diskSignature();
        locker.lock();
        if (m_generation != startGeneration)
            continue; // our own write or drop: compare again with a fresh scan
        if (m_builtSignature && current == *m_builtSignature)
            return false;
        ++m_generation;
        m_cache.reset();
        m_builtSignature.reset();
        return true;
    }
}

std::pair<qsizetype, qsizetype> SearchIndex::dayRange(const QDate &date) const
{
    const QList<MemoEntry> &entries = m_cache->entries;
    const auto first = std::lower_bound(entries.begin(), entries.end(), date,
                                        [](const MemoEntry &entry, const QDate &day) { return entry.date > day; });
    const auto end = std::upper_bound(first, entries.end(), date,
                                      [](const QDate &day, const MemoEntry &entry) { return day > entry.date; });
    return {first - entries.begin(), end - entries.begin()};
}

void SearchIndex::indexMemo(const Memo &memo, const QDate &date)
{
    MemoEntry entry{date, memo};
    SearchKey key = SearchKey::of(memo);

    const std::lock_guard locker(m_lock);
    ++m_generation;
    if (!m_cache)
        return; // the next load reads the file
    const auto [first, end] = dayRange(date);
    qsizetype position = end;
    bool replaced = false;
    for (qsizetype i = first; i < end; ++i) {
        if (m_cache->entries.at(i).memo->seqNumber == memo.seqNumber) {
            // Stays where it is, even when its time changed.
            m_cache->entries[i] = std::move(entry);
            m_cache->keys[i] = std::move(key);
            replaced = true;
            break;
        }
        if (position == end && MemoEntry::orderedBefore(entry, m_cache->entries.at(i)))
            position = i;
    }
    if (!replaced) {
        m_cache->entries.insert(position, std::move(entry));
        m_cache->keys.insert(position, std::move(key));
    }
    if (m_builtSignature)
        m_builtSignature->refresh(m_paths, date, memo.seqNumber);
}

void SearchIndex::removeMemo(const QDate &date, int seqNumber)
{
    const std::lock_guard locker(m_lock);
    ++m_generation;
    if (!m_cache)
        return;
    const auto [first, end] = dayRange(date);
    for (qsizetype i = end - 1; i >= first; --i) {
        if (m_cache->entries.at(i).memo->seqNumber == seqNumber) {
            m_cache->entries.removeAt(i);
            m_cache->keys.removeAt(i);
        }
    }
    if (m_builtSignature)
        m_builtSignature->remove(DiskSignature::keyOf(date, seqNumber));
}

// ---- Queries --------------------------------------------------------------------------

QList<qsizetype> SearchIndex::matchingIndices(const Cache &cache, const SearchQuery &query, qsizetype limit) const
{
    const qsizetype count = cache.entries.size();
    const qsizetype blockCount = (count + searchBlockSize - 1) / searchBlockSize;
    // Each block keeps at most `limit` hits; the first `limit` hits overall are among them.
    QList<QList<qsizetype>> perBlock(blockCount);
    QList<qsizetype> *const blocks = perBlock.data();
    WorkerPool::shared().forEach(blockCount, [&](qsizetype block) {
        QList<qsizetype> &hits = blocks[block];
        const qsizetype end = std::min((block + 1) * searchBlockSize, count);
        for (qsizetype i = block * searchBlockSize; i < end && hits.size() < limit; ++i) {
            if (query.matches(cache.entries.at(i).memo, cache.keys.at(i)))
                hits.append(i);
        }
    });
    QList<qsizetype> hits;
    for (const QList<qsizetype> &block : perBlock) {
        for (const qsizetype index : block) {
            if (hits.size() == limit)
                return hits;
            hits.append(index);
        }
    }
    return hits;
}

QList<SearchIndex::SearchResult> SearchIndex::search(const QString &queryText, qsizetype limit) const
{
    const SearchQuery query(queryText);
    if (query.isEmpty() || limit <= 0)
        return {};
    const Cache cache = ensureCache();
    const QList<qsizetype> hits = matchingIndices(cache, query, limit);
    // Snippets are the costly part of a long answer: they are cut in parallel chunks.
    QList<SearchResult> results(hits.size());
    SearchResult *const resultSlots = results.data();
    const qsizetype chunkCount = (hits.size() + resultChunkSize - 1) / resultChunkSize;
    WorkerPool::shared().forEach(chunkCount, [&](qsizetype chunk) {
        const qsizetype end = std::min((chunk + 1) * resultChunkSize, hits.size());
        for (qsizetype i = chunk * resultChunkSize; i < end; ++i) {
            const MemoEntry &entry = cache.entries.at(hits.at(i));
            resultSlots[i] = SearchResult{QUuid::createUuid(), entry.date, entry.memo->seqNumber, entry.memo->time,
                                    entry.memo->body, entry.memo->tags,
                                    query.snippet(entry.memo, cache.keys.at(hits.at(i)))};
        }
    });
    return results;
}

QList<SearchIndex::TagStatistic> SearchIndex::allTags() const
{
    const Cache cache = ensureCache();
    QHash<QString, qsizetype> rowOfTag;
    QList<TagStatistic> rows;
    for (const MemoEntry &entry : cache.entries) {
        if (entry.memo->tags.isEmpty())
            continue;
        const QString memoKey = tagDateKey(entry);
        // A memo counts once for a tag it lists twice.
        QVarLengthArray<qsizetype, 8> countedRows;
        for (const QString &stored : entry.memo->tags) {
            const QString tag = TextKit::trimSpacesAndTabs(stored);
            if (tag.isEmpty())
                continue;
            auto row = rowOfTag.constFind(tag);
            if (row == rowOfTag.constEnd()) {
                row = rowOfTag.insert(tag, rows.size());
                rows.append(TagStatistic{tag, 0, QString()});
            } else if (countedRows.contains(*row)) {
                continue;
            }
            countedRows.append(*row);
            TagStatistic &statistic = rows[*row];
            ++statistic.count;
            if (statistic.latestDate.isEmpty() || statistic.latestDate < memoKey)
                statistic.latestDate = memoKey;
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TagStatistic &a, const TagStatistic &b) { return a.latestDate > b.latestDate; });
    return rows;
}

QList<SearchIndex::EntryTags> SearchIndex::allEntryTags() const
{
    const Cache cache = ensureCache();
    QList<EntryTags> pairs;
    pairs.reserve(cache.entries.size());
    for (const MemoEntry &entry : cache.entries)
        pairs.append(EntryTags{entry.date, entry.memo->tags});
    return pairs;
}

QList<MemoEntry> SearchIndex::allMemoEntries() const
{
    return ensureCache().entries;
}
