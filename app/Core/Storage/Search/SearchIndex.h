#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/Search/DiskSignature.h"
#include "Core/Storage/Search/MemoEntry.h"
#include "Core/Storage/Search/SearchKey.h"

#include <QFuture>
#include <QList>
#include <QUuid>
#include <mutex>
#include <optional>

// The one in-memory copy of every memo of a data root, shared by every thread.
//
// The cache is loaded lazily by the first reader (or warmUp()), days in parallel, and
// kept in the common memo order (MemoEntry::orderedBefore). The application's own writes
// patch it in place (indexMemo, removeMemo); bulk changes drop it (rebuildIndex) and the
// next reader loads it again. Changes made by other programs are found by comparing a
// signature of the memo files (DiskSignature) with the one the cache was built from
// (rebuildIfDiskChanged); the application's own patches keep that signature in step.
//
// Readers get an immutable snapshot: patches copy on write, so a list already handed out
// never changes. A generation counter, raised by every patch and drop, makes a load or a
// signature comparison that overlapped a write start over instead of installing stale
// data or reporting a false change.
//
// A load or scan stops between two days when the reader's work is asked to stop, a quit
// included (CancellationError::currentRequest()): the reader gets CancellationError, and
// nothing of what was read is kept or handed to anyone, so a later load starts afresh.
//
// Lock order: the root's write queue, then `m_buildLock`, then `m_lock`. `m_lock` is held
// only for short sections (never across a folder scan or a memo load); no holder of
// either lock waits for the write queue.
class SearchIndex {
public:
    struct SearchResult {
        QUuid id; // new for every result of every search
        QDate date;
        int seqNumber = 0;
        QString time;
        QString body;
        QStringList tags;
        // The excerpt with the hit between ">>>" and "<<<", the whole body, or empty.
        QString snippet;
    };

    struct TagStatistic {
        QString tag;
        // The memos carrying the tag.
        int count = 0;
        // The newest memo carrying the tag: its day "yyyy-MM-dd", ":", its number "%06d".
        QString latestDate;

        bool operator==(const TagStatistic &other) const = default;
    };

    struct EntryTags {
        QDate date;
        QStringList tags;
    };

    explicit SearchIndex(DiskPaths paths);
    SearchIndex(const SearchIndex &) = delete;
    SearchIndex &operator=(const SearchIndex &) = delete;

    const DiskPaths &paths() const { return m_paths; }

    // Drops the cache; the next reader loads it again.
    void rebuildIndex();
    // Drops the cache and returns true when the memo files on disk no longer match the
    // signature the cache was built from; false when nothing changed or nothing is loaded.
    // Throws CancellationError when stopped before every day folder was scanned.
    bool rebuildIfDiskChanged();
    // Called right after the memo's file was written: replaces the cached memo of the same
    // day and number in place, or inserts it where the common order puts it, and records
    // the file's new stamp. Does nothing to an index that is not loaded.
    void indexMemo(const Memo &memo, const QDate &date);
    // Called right after the memo file was removed: forgets every cached memo of that day
    // and number, and the file's stamp.
    void removeMemo(const QDate &date, int seqNumber);
    // Loads the cache in the background when needed; the future finishes once it is
    // loaded, or with CancellationError when a quit stopped the load. The index must
    // outlive the future.
    QFuture<void> warmUp();
    // For the application's last teardown, once nothing reads or writes the index any
    // more: hands the cache to ProcessExitRelease instead of freeing it memo by memo. The
    // index is left empty, as after rebuildIndex().
    void abandonAtExit();

    // Each query below loads the cache first when it is not loaded, and throws
    // CancellationError when that load is stopped.

    // Every memo matching all terms of `query` (SearchQuery), in the common order, at most
    // `limit` of them, each with the snippet of the first term.
    QList<SearchResult> search(const QString &query, qsizetype limit) const;
    // One row per distinct tag (trimmed of spaces and tabs) with the number of memos that
    // list it, newest first by latestDate; rows with the same latestDate in no defined order.
    QList<TagStatistic> allTags() const;
    QList<EntryTags> allEntryTags() const;
    // Every cached memo with its day, in the common order.
    QList<MemoEntry> allMemoEntries() const;

private:
    // Entries and their search keys, index by index.
    struct Cache {
        QList<MemoEntry> entries;
        QList<SearchKey> keys;
    };
    struct Load {
        Cache cache;
        DiskSignature signature;
    };

    Cache ensureCache() const;
    bool isCacheLoaded() const;
    void invalidateCache();
    DiskSignature diskSignature() const;
    // Every memo of every day with the signature of its folder, each day's folder stamped
    // before its memos are read. Throws CancellationError when stopped between days.
    Load loadAllEntries() const;
    // The index range of the cached entries of `date` (entries are always newest day first).
    std::pair<qsizetype, qsizetype> dayRange(const QDate &date) const;
    // Indices of the first `limit` entries that match, in order; entries are tested in
    // parallel blocks.
    QList<qsizetype> matchingIndices(const Cache &cache, const class SearchQuery &query, qsizetype limit) const;

    const DiskPaths m_paths;
    // Standard mutexes rather than QMutex: ThreadSanitizer sees through them.
    mutable std::mutex m_lock;      // guards the three fields below
    mutable std::mutex m_buildLock; // one load at a time
    mutable std::optional<Cache> m_cache;
    mutable std::optional<DiskSignature> m_builtSignature;
    mutable quint64 m_generation = 0;
};
