#pragma once

#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/MemoEntry.h"

#include <QDate>
#include <QList>
#include <functional>

class SearchIndex;

// Every filtered timeline of the main window. Each query reads the search index when the
// store has one (nothing from disk, even when the index is empty), otherwise every day
// folder, and returns the non-empty memos that pass its test in the common memo order.
// Only visibleEntries() leaves out the collections kept apart from the journal; the other
// queries include them. Comparisons are exact and case-sensitive. A query stopped by a quit
// (or by a stop of the calling thread's work) throws CancellationError, from the index's
// load or between two days.
//
// The store keeps no state of its own: any thread may call it, several calls may run at
// once, and every call reads its source afresh.
class TimelineQueryStore {
public:
    // `searchIndex` may be null; when given it must outlive the store.
    TimelineQueryStore(DayStore dayStore, const SearchIndex *searchIndex);

    QList<MemoEntry> visibleEntries() const;
    // Memos with the tag itself or one of its sub-tags ("tag/...").
    QList<MemoEntry> entriesWithTag(const QString &tag) const;
    QList<MemoEntry> entriesWithoutTags() const;
    QList<MemoEntry> entriesWithImages() const;
    // Bodies holding "http://" or "https://" as written.
    QList<MemoEntry> entriesWithLinks() const;
    // Largest total size of audio attachments first (a missing file counts 0 bytes);
    // equal totals in the common order.
    QList<MemoEntry> entriesWithAudioSortedBySize() const;
    // Memos with at least one attachment that is neither an image nor audio.
    QList<MemoEntry> entriesWithAttachments() const;
    QList<MemoEntry> pinnedEntries() const;
    // Memos of the reference date's month and day in earlier years; a 29 February
    // matches only 29 Februaries.
    QList<MemoEntry> onThisDayEntries(const QDate &referenceDate) const;
    // The non-empty memos of one day, highest number first and each number once, read from
    // its folder (never from the index); an unreadable folder gives none.
    QList<Memo> visibleMemos(const QDate &day) const;

private:
    using Test = std::function<bool(const MemoEntry &)>;

    QList<MemoEntry> entries(const Test &test) const;
    qint64 audioBytes(const MemoEntry &entry) const;

    const DayStore m_dayStore;
    const SearchIndex *const m_searchIndex;
};
