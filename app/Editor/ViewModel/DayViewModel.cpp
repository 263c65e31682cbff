/*
 * Keeps the selected day's memos, the timeline and the page shown from it in step with the memo
 * files, and announces changes through signals. Loads run through m_timelineLoader and come back
 * as a LoadedTimeline; edits go to disk through m_memoWriter and trash work through m_trashQueue,
 * and both then change the same lists in memory. A timeline change ends in setDisplayMemos, with
 * splices when the moved rows can be described and without them when the page was cut anew.
 * m_pinnedOrder must always match m_allMemos, since the page is built from the two together.
 */
#include "Editor/ViewModel/DayViewModel.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/SerialQueue.h"
#include "Core/Concurrency/ThreadPoolExecutor.h"
#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/ProcessExitRelease.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Editor/ViewModel/LandedMemos.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>
#include <utility>

namespace {

void postStopAudioPlayback()
{
    NotificationCenter::shared().post(NotificationNames::stopZaveloAudioPlayback);
}

bool hasAudioAttachment(const Memo &memo)
{
    return std::any_of(memo.attachments().cbegin(), memo.attachments().cend(), AttachmentNamingKit::isAudioFile);
}

// Two memos without an id never count as the same, so callers need the day and number for those.
bool sameIdentity(const Memo &a, const Memo &b)
{
    return a.memoId && a.memoId == b.memoId;
}

} // namespace

// Edits, trash work and import undo take turns on the serial save queue; new memos, attachment
// imports and releases of old lists go to the pool, where jobs may overlap.
DayViewModel::Environment DayViewModel::Environment::standard()
{
    return {std::make_shared<ThreadPoolExecutor>(), std::make_shared<SerialQueue>(QStringLiteral("com.zavelo.save")),
            systemClock()};
}

// The parameters are moved into m_dayStore and m_environment, so the members built afterwards read
// those members and not the emptied parameters. This needs both to be declared before the stores,
// the loader and the trash queue that use them.
DayViewModel::DayViewModel(DayStore dayStore, SearchIndex *searchIndex, Environment environment, QObject *parent)
    : QObject(parent), m_dayStore(std::move(dayStore)),
      m_versionStore(m_dayStore.paths(), m_dayStore.memoStore(), VersionStore::defaultMaxVersions),
      m_attachmentManager(m_dayStore.paths()), m_draftStore(m_dayStore.paths()),
      m_timelineQueryStore(m_dayStore, searchIndex), m_trashManager(m_dayStore),
      m_importUndoManager(m_dayStore, searchIndex), m_searchIndex(searchIndex),
      m_writes(DataWriteCoordinator::shared(m_dayStore.paths().rootPath())), m_environment(std::move(environment)),
      m_timelineLoader(m_environment.saveQueue, m_environment.background),
      m_memoWriter(searchIndex, m_writes, this,
                   {[this] {
                        notifySaved();
                        markSaved();
                    },
                    [this](const QString &text) { markSaveFailed(text); }}),
      m_trashQueue(m_trashManager, searchIndex, m_environment.saveQueue,
                   {[this] { startTrashOperation(); },
                    [this](const TrashManager::Operation &operation, const TrashManager::Outcome &outcome) {
                        applyTrashOutcome(operation, outcome);
                    },
                    [this](QList<DayStore::TrashEntry> entries) {
                        setTrashEntries(std::move(entries));
                        setIsLoadingTrash(false);
                    }})
{
    m_selectedDate = m_environment.clock().date();
}

DayViewModel::~DayViewModel() = default;

// Gives the lists away without a signal and leaves m_pinnedOrder describing rows that are gone, so
// nothing may read or change the timeline afterwards.
void DayViewModel::abandonTimelinesAtExit()
{
    ProcessExitRelease::handOver(std::move(m_memos));
    ProcessExitRelease::handOver(std::move(m_allMemos));
    ProcessExitRelease::handOver(std::move(m_displayMemos));
}

// The day is part of the key because a number identifies a memo only within its day. Search
// snippets and trash results are matched by this same key.
QString DayViewModel::memoKey(const QDate &date, int seqNumber)
{
    return DateKit::dayText(date) + QLatin1Char('-') + QString::number(seqNumber);
}

// MARK: published fields

void DayViewModel::setTtsConfig(const TTSConfig &config)
{
    publish(m_ttsConfig, config, &DayViewModel::ttsConfigChanged);
}

void DayViewModel::setLastError(const std::optional<QString> &text)
{
    publish(m_lastError, text, &DayViewModel::lastErrorChanged);
}

void DayViewModel::setLastSuccess(const std::optional<QString> &text)
{
    publish(m_lastSuccess, text, &DayViewModel::lastSuccessChanged);
}

void DayViewModel::setSaveState(const SaveState &state)
{
    publish(m_saveState, state, &DayViewModel::saveStateChanged);
}

void DayViewModel::setMemos(QList<Memo> memos)
{
    publish(m_memos, std::move(memos), &DayViewModel::memosChanged);
}

// The order is worked out while the entries are still in place, then both are moved out. Load jobs
// call this on their worker, which keeps the grouping of a long timeline off the main thread.
DayViewModel::LoadedTimeline DayViewModel::LoadedTimeline::of(QList<MemoEntry> entries)
{
    PinnedOrder order(entries);
    return {std::move(entries), std::move(order)};
}

void DayViewModel::setAllMemos(QList<MemoEntry> entries)
{
    setTimeline(LoadedTimeline::of(std::move(entries)));
}

// Entries and order are replaced together before the page is cut from them. allMemosChanged comes
// last, so whoever hears it finds the displayed page already up to date.
void DayViewModel::setTimeline(LoadedTimeline timeline)
{
    release(std::exchange(m_allMemos, std::move(timeline.entries)));
    m_pinnedOrder = std::move(timeline.pinnedOrder);
    recomputeDisplayMemos();
    Q_EMIT allMemosChanged();
}

// For changes that may touch any number of rows: the order is rebuilt from scratch and the page is
// published without splices. For a few known rows spliceTimeline is the cheaper way.
void DayViewModel::patchTimeline(const std::function<void(QList<MemoEntry> &)> &change)
{
    // Without pins the feed's page shares the timeline's storage; dropping it first lets the
    // change run in place instead of copying every entry.
    release(std::exchange(m_displayMemos, {}));
    change(m_allMemos);
    m_pinnedOrder = PinnedOrder(m_allMemos);
    recomputeDisplayMemos();
    Q_EMIT allMemosChanged();
}

// Applies the splices one after another, each position counting in the list as the earlier ones
// left it. Meanwhile it translates each into display rows, where pinned rows come first and the
// unpinned follow, and keeps in shownRest how many unpinned rows the display would then hold. Once
// one splice cannot be translated, the remaining ones still change m_allMemos, but the order and
// page are rebuilt at the end.
void DayViewModel::spliceTimeline(const QList<TimelineSplice> &splices)
{
    const auto anyPinned = [](const MemoEntry *first, const MemoEntry *last) {
        return std::any_of(first, last, [](const MemoEntry &entry) { return PinnedOrder::showsFirst(entry.memo); });
    };
    const qsizetype pinned = m_pinnedOrder.pinnedCount();
    // The unpinned rows follow the pinned groups in timeline order.
    qsizetype shownRest = m_displayMemos.size() - pinned;
    // Below zero when the display holds fewer rows than there are pins; there is then no unpinned
    // part to count from, and the rows are found anew.
    bool describable = shownRest >= 0;
    ListSplices display;
    // The display is empty from here on, which is why its size was read above.
    release(std::exchange(m_displayMemos, {}));
    for (const TimelineSplice &splice : splices) {
        const qsizetype position = splice.position;
        const QList<MemoEntry> &inserted = splice.inserted;
        // A pinned memo changed within its group keeps its row.
        const qsizetype pinnedRow = splice.removed == 1 && inserted.size() == 1
                && PinnedOrder::sameGroup(m_allMemos.at(position).memo, inserted.constFirst().memo)
            ? m_pinnedOrder.pinnedRowOf(position)
            : -1;
        // A pinned memo coming, going or changing its group moves rows between the groups:
        // they are found anew.
        describable = describable
            && (pinnedRow >= 0
                || (!anyPinned(m_allMemos.constData() + position, m_allMemos.constData() + position + splice.removed)
                    && !anyPinned(inserted.constData(), inserted.constData() + inserted.size())));
        // One row replaced by one in the same place: neither the order nor the number of unpinned
        // rows changes.
        if (describable && pinnedRow >= 0) {
            display.append({pinnedRow, 1, 1});
        } else if (describable) {
            // With 2 pins, one of them ahead of timeline position 10, there are 9 unpinned entries
            // before it, so the change lands on display row 2 + 9 = 11.
            const qsizetype restPosition = m_pinnedOrder.unpinnedBefore(position);
            if (restPosition <= shownRest) {
                // Only rows on the page can go from it: with 48 unpinned rows shown, removing 3
                // from unpinned position 47 takes away min(3, 48 - 47) = 1. A splice starting
                // beyond the page adds nothing to the display.
                const qsizetype gone = std::min(splice.removed, shownRest - restPosition);
                display.append({pinned + restPosition, gone, inserted.size()});
                shownRest += inserted.size() - gone;
            }
            // Done for splices beyond the page too, because the next splice looks up its position
            // in this order. It has to follow the lookup above, which needs the order from before
            // the change.
            m_pinnedOrder.spliceUnpinned(position, splice.removed, inserted.size());
        }
        // Entries both removed and inserted are overwritten in place, so replacing one by one
        // shifts nothing; only the surplus on either side moves the entries after it.
        const qsizetype replaced = std::min(splice.removed, inserted.size());
        for (qsizetype i = 0; i < replaced; ++i)
            m_allMemos[position + i] = inserted.at(i);
        if (splice.removed > replaced) {
            // The entries after close up and the end is cut off: the storage stays where it is.
            const auto first = m_allMemos.begin() + position + replaced;
            std::move(first + (splice.removed - replaced), m_allMemos.end(), first);
            m_allMemos.resize(m_allMemos.size() - (splice.removed - replaced));
        }
        for (qsizetype i = replaced; i < inserted.size(); ++i)
            m_allMemos.insert(position + i, inserted.at(i));
    }
    // The order was updated only as long as splices could be described, so it is rebuilt from the
    // finished list.
    if (!describable) {
        m_pinnedOrder = PinnedOrder(m_allMemos);
        recomputeDisplayMemos();
        Q_EMIT allMemosChanged();
        return;
    }

    // A paged list then gains or loses rows at its end to keep its length.
    const qsizetype shown = displayedCount();
    // Suppose the page holds 50 rows, 2 of them pinned, so 48 are unpinned. Removing one leaves
    // shownRest at 47 and, if the timeline has more, one row comes in at 2 + 47 = 49. Inserting
    // one makes shownRest 49, and the row pushed to position 50 goes.
    const qsizetype restShown = shown - pinned;
    if (shownRest > restShown)
        display.append({shown, shownRest - restShown, 0});
    else if (shownRest < restShown)
        display.append({pinned + shownRest, 0, restShown - shownRest});
    setDisplayMemos(m_pinnedOrder.page(m_allMemos, shown), std::move(display));
    Q_EMIT allMemosChanged();
}

// Takes the given memos out with splices, or in one patch when there are too many memos or runs.
// Memos the timeline does not hold are ignored; if a short list matches nothing, no signal is
// sent.
void DayViewModel::removeFromTimeline(const QList<std::pair<QDate, int>> &memos)
{
    // Splices for a few runs of rows; a large selection is taken out in one pass instead.
    constexpr qsizetype mostSplices = 16;
    QList<TimelineSplice> splices;
    qsizetype removedBefore = 0;
    bool few = memos.size() <= mostSplices;
    // The day sits in the entry itself: a memo is read only where its day matches.
    for (qsizetype row = 0; few && row < m_allMemos.size(); ++row) {
        const MemoEntry &entry = m_allMemos.at(row);
        const bool listed = std::any_of(memos.cbegin(), memos.cend(), [&entry](const auto &memo) {
            return entry.date == memo.first && entry.memo->seqNumber == memo.second;
        });
        if (!listed)
            continue;
        // Positions count in the list as it will be when the splice runs. For rows 4, 5 and 9, row
        // 4 gives position 4, row 5 gives 5 - 1 = 4 and joins that run, and row 9 gives 9 - 2 = 7,
        // so the result is {4, 2} and {7, 1}.
        const qsizetype position = row - removedBefore;
        if (!splices.isEmpty() && splices.constLast().position == position)
            ++splices.last().removed;
        else
            splices.append({position, 1, {}});
        ++removedBefore;
        few = splices.size() <= mostSplices;
    }
    if (few) {
        if (!splices.isEmpty())
            spliceTimeline(splices);
        return;
    }
    // With many memos, one key lookup per row replaces comparing each row with each memo.
    QSet<QString> keys;
    for (const auto &[day, seqNumber] : memos)
        keys.insert(memoKey(day, seqNumber));
    patchTimeline([&keys](QList<MemoEntry> &entries) {
        entries.removeIf(
            [&keys](const MemoEntry &entry) { return keys.contains(memoKey(entry.date, entry.memo->seqNumber)); });
    });
}

// Takes the list by value, so callers must move it in: a copy kept by the caller would leave the
// storage shared, and nothing would be posted.
void DayViewModel::release(QList<MemoEntry> entries) const
{
    // Freeing a hundred thousand memos takes longer than a frame; a list still shared
    // elsewhere only loses a reference here.
    if (entries.size() < backgroundReleaseSize || !entries.isDetached())
        return;
    // The job does nothing itself; it owns the entries, and they are freed when the executor
    // destroys it.
    m_environment.background->post([dropped = std::move(entries)] {});
}

void DayViewModel::setIsLoadingTimeline(bool loading)
{
    // Worked out before the flag changes, so only a step from loading to idle counts as a finished
    // load. Clearing the flag while nothing loads does not mark the initial timeline as loaded.
    const bool finished = m_isLoadingTimeline && !loading;
    publish(m_isLoadingTimeline, loading, &DayViewModel::isLoadingTimelineChanged);
    if (finished)
        publish(m_hasLoadedInitialTimeline, true, &DayViewModel::hasLoadedInitialTimelineChanged);
}

void DayViewModel::setSelectedDate(const QDate &date)
{
    publish(m_selectedDate, date, &DayViewModel::selectedDateChanged);
}

void DayViewModel::setTimelineMode(TimelineMode mode)
{
    // The membership test belongs to a filtered timeline and goes when that mode is left. A load
    // that brings its own test must therefore set it after the mode.
    publish(m_timelineMode, mode, &DayViewModel::timelineModeChanged);
    if (mode != TimelineMode::filtered)
        m_filterMembership = nullptr;
}

void DayViewModel::setActiveSearchQuery(const std::optional<QString> &query)
{
    publish(m_activeSearchQuery, query, &DayViewModel::activeSearchQueryChanged);
}

void DayViewModel::setCurrentFilterTag(const std::optional<QString> &tag)
{
    publish(m_currentFilterTag, tag, &DayViewModel::currentFilterTagChanged);
}

void DayViewModel::setSearchResultCount(int count)
{
    publish(m_searchResultCount, count, &DayViewModel::searchResultCountChanged);
}

void DayViewModel::setSearchSnippets(QHash<QString, QString> snippets)
{
    publish(m_searchSnippets, std::move(snippets), &DayViewModel::searchSnippetsChanged);
}

void DayViewModel::setHasOnThisDay(bool value)
{
    publish(m_hasOnThisDay, value, &DayViewModel::hasOnThisDayChanged);
}

void DayViewModel::setTrashEntries(QList<DayStore::TrashEntry> entries)
{
    publish(m_trashEntries, std::move(entries), &DayViewModel::trashEntriesChanged);
}

void DayViewModel::setPendingUndoDelete(const std::optional<PendingUndoDelete> &offer)
{
    publish(m_pendingUndoDelete, offer, &DayViewModel::pendingUndoDeleteChanged);
}

void DayViewModel::setIsLoadingTrash(bool loading)
{
    publish(m_isLoadingTrash, loading, &DayViewModel::isLoadingTrashChanged);
}

void DayViewModel::setIsPerformingTrashOperation(bool performing)
{
    publish(m_isPerformingTrashOperation, performing, &DayViewModel::isPerformingTrashOperationChanged);
}

void DayViewModel::markSaving()
{
    setSaveState(SaveState::saving());
}

void DayViewModel::markSaved()
{
    setSaveState(SaveState::saved(m_environment.clock()));
}

void DayViewModel::markSaveFailed(const QString &text)
{
    setSaveState(SaveState::failed(text));
}

void DayViewModel::notifySaved()
{
    if (m_onSavedSuccessfully)
        m_onSavedSuccessfully();
}

// MARK: timeline loads

void DayViewModel::clearSearchContext()
{
    // Every timeline load starts here.
    if (!m_rerunningTimeline)
        ++m_timelineChoices;
    // Since the stored query is cleared here, loadTimelineQuery stores its own only after this
    // call. The same order holds for the search fields below.
    m_filteredQuery = nullptr;
    setActiveSearchQuery(std::nullopt);
    setSearchResultCount(0);
    setSearchSnippets({});
}

// The entries go in before the loading flag falls, so a view that hears the load has ended already
// finds the new rows.
void DayViewModel::applyTimeline(LoadedTimeline timeline)
{
    setTimeline(std::move(timeline));
    setIsLoadingTimeline(false);
}

// Goes back to a single page, whereas reloadAllMemos leaves the page limit as it is.
void DayViewModel::loadAllMemos()
{
    m_displayLimit = TimelinePaging::pageSize;
    reloadAllMemos();
}

void DayViewModel::reloadAllMemos()
{
    postStopAudioPlayback();
    clearSearchContext();
    setTimelineMode(TimelineMode::all);
    setCurrentFilterTag(std::nullopt);
    setIsLoadingTimeline(true);
    // The old rows stay in place until the answer comes, unlike the tag and query loads, which
    // empty the timeline first. The mode is tested again on arrival, so an answer overtaken by a
    // switch to another mode is dropped.
    m_timelineLoader.start([store = m_timelineQueryStore] { return LoadedTimeline::of(store.visibleEntries()); },
                           [self = QPointer(this)](LoadedTimeline timeline) {
                               if (self && self->m_timelineMode == TimelineMode::all)
                                   self->applyTimeline(std::move(timeline));
                           });
}

void DayViewModel::loadDay(const QDate &date)
{
    m_timelineLoader.cancel();
    postStopAudioPlayback();
    clearSearchContext();
    setTimelineMode(TimelineMode::day);
    setCurrentFilterTag(std::nullopt);
    setSelectedDate(date);
    setIsLoadingTimeline(true);
    m_timelineLoader.start(
        [store = m_timelineQueryStore, date] {
            // One read feeds both the day list and the timeline, so the two cannot disagree about
            // the day.
            QList<Memo> memos = store.visibleMemos(date);
            QList<MemoEntry> entries;
            entries.reserve(memos.size());
            for (const Memo &memo : memos)
                entries.append({date, memo});
            return std::make_pair(std::move(memos), LoadedTimeline::of(std::move(entries)));
        },
        [self = QPointer(this), date](std::pair<QList<Memo>, LoadedTimeline> day) {
            // The day is compared as well as the mode: after asking for the 3rd and then the 4th,
            // the mode still fits an answer for the 3rd, but m_selectedDate does not.
            if (!self || self->m_timelineMode != TimelineMode::day || self->m_selectedDate != date)
                return;
            self->setMemos(std::move(day.first));
            self->applyTimeline(std::move(day.second));
        });
}

void DayViewModel::loadMemosWithTag(const QString &tag)
{
    m_timelineLoader.cancel();
    setIsLoadingTimeline(true);
    postStopAudioPlayback();
    clearSearchContext();
    setTimelineMode(TimelineMode::filtered);
    setCurrentFilterTag(tag);
    // setTimelineMode keeps the test when the mode was already filtered, so one left by an earlier
    // filter would go on removing edited memos from this list.
    m_filterMembership = nullptr;
    setAllMemos({});
    m_timelineLoader.start([store = m_timelineQueryStore, tag] { return LoadedTimeline::of(store.entriesWithTag(tag)); },
                           [self = QPointer(this)](LoadedTimeline timeline) {
                               if (self && self->m_timelineMode == TimelineMode::filtered)
                                   self->applyTimeline(std::move(timeline));
                           });
}

// The membership test decides whether an edited memo stays in the list; with null, an edit does
// not take it out, except in pinned mode. Both functions are taken by value because
// refreshCurrentTimeline passes the members themselves, which clearSearchContext and
// setTimelineMode may reset before they are stored again.
void DayViewModel::loadTimelineQuery(TimelineMode mode, MembershipPredicate membership, TimelineQuery query)
{
    m_timelineLoader.cancel();
    postStopAudioPlayback();
    clearSearchContext();
    setCurrentFilterTag(std::nullopt);
    setTimelineMode(mode);
    m_filterMembership = std::move(membership);
    m_filteredQuery = query;
    setIsLoadingTimeline(true);
    setAllMemos({});
    m_timelineLoader.start([store = m_timelineQueryStore, query] { return LoadedTimeline::of(query(store)); },
                           [self = QPointer(this)](LoadedTimeline timeline) {
                               if (self)
                                   self->applyTimeline(std::move(timeline));
                           });
}

void DayViewModel::loadMemosNoTag()
{
    loadTimelineQuery(TimelineMode::filtered, nullptr, &TimelineQueryStore::entriesWithoutTags);
}

void DayViewModel::loadMemosWithImages()
{
    loadTimelineQuery(TimelineMode::filtered, nullptr, &TimelineQueryStore::entriesWithImages);
}

void DayViewModel::loadMemosWithLinks()
{
    loadTimelineQuery(TimelineMode::filtered, nullptr, &TimelineQueryStore::entriesWithLinks);
}

void DayViewModel::loadMemosWithAudio()
{
    // The one filter here that brings a membership test: a memo edited so that it has no audio
    // file left leaves the list at once instead of at the next load.
    loadTimelineQuery(TimelineMode::filtered, hasAudioAttachment, &TimelineQueryStore::entriesWithAudioSortedBySize);
}

void DayViewModel::loadMemosWithAttachments()
{
    loadTimelineQuery(TimelineMode::filtered, nullptr, &TimelineQueryStore::entriesWithAttachments);
}

void DayViewModel::loadOnThisDay()
{
    // The reference day is read when the query runs, so a load around midnight follows
    // the new day.
    loadTimelineQuery(TimelineMode::filtered, nullptr, [clock = m_environment.clock](const TimelineQueryStore &store) {
        return store.onThisDayEntries(clock().date());
    });
}

void DayViewModel::loadPinnedMemos()
{
    loadTimelineQuery(TimelineMode::pinned, nullptr, &TimelineQueryStore::pinnedEntries);
}

void DayViewModel::loadSearchResults(const QList<SearchIndex::SearchResult> &results, const QString &query)
{
    m_timelineLoader.cancel();
    setIsLoadingTimeline(true);
    postStopAudioPlayback();
    clearSearchContext();
    setCurrentFilterTag(std::nullopt);
    m_filterMembership = nullptr;
    setTimelineMode(TimelineMode::filtered);
    // The search fields are filled after clearSearchContext, which would empty them again.
    setActiveSearchQuery(query);
    setSearchResultCount(int(results.size()));
    QHash<QString, QString> snippets;
    // Keyed as searchSnippet looks them up.
    for (const SearchIndex::SearchResult &result : results)
        snippets.insert(memoKey(result.date, result.seqNumber), result.snippet);
    setSearchSnippets(std::move(snippets));

    // The memos shown are those on disk now, not the index's copies; a result whose file
    // is gone or unreadable is left out (it still counts in searchResultCount).
    m_timelineLoader.start(
        [memoStore = m_dayStore.memoStore(), results] {
            QList<MemoEntry> entries;
            for (const SearchIndex::SearchResult &result : results) {
                try {
                    if (std::optional<Memo> memo = memoStore.read(result.date, result.seqNumber))
                        entries.append({result.date, std::move(*memo)});
                } catch (const std::exception &) {
                }
            }
            return LoadedTimeline::of(std::move(entries));
        },
        [self = QPointer(this)](LoadedTimeline timeline) {
            if (self)
                self->applyTimeline(std::move(timeline));
        });
}

// Works in two loads: the first runs the search, the second, started by loadSearchResults, reads
// the memos found.
void DayViewModel::reloadSearch(const QString &query)
{
    // The old results stay visible until the new ones are applied.
    m_timelineLoader.cancel();
    setIsLoadingTimeline(true);
    m_timelineLoader.start(
        [index = m_searchIndex, query] {
            // Without an index the search gives no results, and the timeline ends up empty.
            return index ? index->search(query, searchReloadLimit) : QList<SearchIndex::SearchResult>{};
        },
        [self = QPointer(this), query](QList<SearchIndex::SearchResult> results) {
            if (!self)
                return;
            // The mark set by refreshCurrentTimeline is gone by the time this answer arrives, so
            // it is set anew. Without it clearSearchContext would count the rerun in
            // m_timelineChoices as a newly chosen timeline.
            const QScopedValueRollback rerun(self->m_rerunningTimeline, true);
            self->loadSearchResults(results, query);
        });
}

// Runs the load behind the current timeline again. A filtered timeline is rerun only when the
// caller passes true; otherwise it stays as it is, with the edits made to it in memory.
void DayViewModel::refreshCurrentTimeline(bool triggeredByExternalWrite)
{
    const QScopedValueRollback rerun(m_rerunningTimeline, true);
    switch (m_timelineMode) {
    case TimelineMode::day:
        loadDay(m_selectedDate);
        return;
    case TimelineMode::all:
        // The pages the user has opened stay open.
        reloadAllMemos();
        return;
    case TimelineMode::pinned:
        loadPinnedMemos();
        return;
    case TimelineMode::filtered:
        if (!triggeredByExternalWrite)
            return;
        // A search, a tag and a stored query exclude each other, because each filtered load clears
        // the two fields it does not use. With none of them set, the timeline stays as it is.
        if (m_activeSearchQuery)
            reloadSearch(*m_activeSearchQuery);
        else if (m_currentFilterTag)
            loadMemosWithTag(*m_currentFilterTag);
        else if (m_filteredQuery)
            loadTimelineQuery(TimelineMode::filtered, m_filterMembership, m_filteredQuery);
        return;
    }
}

void DayViewModel::refreshOnThisDayFlag()
{
    // A query a quit stopped (the search index's load throws then) answers nothing.
    Background::runThen(
        *m_environment.background, this,
        [store = m_timelineQueryStore, clock = m_environment.clock] {
            return !store.onThisDayEntries(clock().date()).isEmpty();
        },
        [this](bool found) { setHasOnThisDay(found); });
}

// MARK: display order and paging

void DayViewModel::recomputeDisplayMemos()
{
    // Four groups (locked and pinned, locked only, pinned only, the rest), each in the
    // order of the timeline query; the page is cut after them, so every locked or pinned
    // memo is on the first page. Only the all-memos timeline is paged.
    setDisplayMemos(m_pinnedOrder.page(m_allMemos, displayedCount()), std::nullopt);
}

// The limit may run ahead of the list: with a limit of 100 and 30 entries, at most 30 are shown.
qsizetype DayViewModel::displayedCount() const
{
    return std::min(TimelinePaging::shownCount(m_timelineMode == TimelineMode::all, m_displayLimit, m_allMemos.size()),
                    m_allMemos.size());
}

// The splices tell how the rows shown before turn into the new ones; no value means that the
// change is not described. They are stored before the signal, so a listener can read them together
// with the new rows.
void DayViewModel::setDisplayMemos(QList<MemoEntry> shown, std::optional<ListSplices> splices)
{
    release(std::exchange(m_displayMemos, std::move(shown)));
    m_displaySplices = std::move(splices);
    Q_EMIT displayMemosChanged();
}

bool DayViewModel::canLoadMoreDisplayMemos() const
{
    return TimelinePaging::canShowMore(m_timelineMode == TimelineMode::all, m_displayMemos.size(), m_allMemos.size());
}

void DayViewModel::showDisplayMemosUpTo(qsizetype limit)
{
    // A longer page of the same order begins with the shorter one.
    const qsizetype before = m_displayMemos.size();
    m_displayLimit = limit;
    QList<MemoEntry> shown = m_pinnedOrder.page(m_allMemos, displayedCount());
    const qsizetype after = shown.size();
    // Rows are only added at the end: growing from 50 to a limit of 100 with 70 entries gives {50,
    // 0, 20}.
    setDisplayMemos(std::move(shown), ListSplices{{before, 0, after - before}});
}

void DayViewModel::loadMoreDisplayMemos()
{
    if (!canLoadMoreDisplayMemos())
        return;
    showDisplayMemosUpTo(TimelinePaging::nextLimit(m_displayLimit));
}

void DayViewModel::loadAllDisplayMemos()
{
    if (!canLoadMoreDisplayMemos())
        return;
    showDisplayMemosUpTo(m_allMemos.size());
}

// Lengthens the page until it includes the given memo. True means that the page grew; false covers
// a memo that is already shown, one the timeline does not hold, and a timeline with no further
// rows.
bool DayViewModel::showDisplayMemosThrough(const QDate &date, int seqNumber)
{
    if (!canLoadMoreDisplayMemos())
        return false;
    const MemoEntry *found = timelineEntry(date, seqNumber);
    if (!found)
        return false;
    // The entry lies in the storage of m_allMemos, so the distance from its start is the timeline
    // index. The index is then turned into a display row: its own row for a pinned memo, else the
    // pins plus the unpinned entries before it.
    const qsizetype index = found - m_allMemos.constData();
    const qsizetype pinnedRow = m_pinnedOrder.pinnedRowOf(index);
    const qsizetype position =
        pinnedRow >= 0 ? pinnedRow : m_pinnedOrder.pinnedCount() + m_pinnedOrder.unpinnedBefore(index);
    if (position < m_displayMemos.size())
        return false;
    // Whole pages, as the load-more control would have shown them.
    qsizetype limit = m_displayLimit;
    // Positions count from zero, so the limit has to exceed the position: position 50 is the 51st
    // row and needs more than a limit of 50.
    while (limit <= position)
        limit = TimelinePaging::nextLimit(limit);
    showDisplayMemosUpTo(limit);
    return true;
}

std::optional<QString> DayViewModel::searchSnippet(const QDate &date, int seqNumber) const
{
    const auto found = m_searchSnippets.constFind(memoKey(date, seqNumber));
    if (found == m_searchSnippets.cend())
        return std::nullopt;
    return *found;
}

// MARK: updates and saves

std::optional<QDate> DayViewModel::timelineDayOf(const Memo &memo) const
{
    // Finds a memo by its id alone; one without an id gives no day, and callers then fall back to
    // the selected date.
    for (const MemoEntry &entry : m_allMemos) {
        if (sameIdentity(entry.memo, memo))
            return entry.date;
    }
    return std::nullopt;
}

// The pointer leads into m_allMemos and holds only until that list changes; callers copy what they
// need or turn it into an index first.
const MemoEntry *DayViewModel::timelineEntry(const QDate &date, int seqNumber) const
{
    for (const MemoEntry &entry : m_allMemos) {
        if (entry.date == date && entry.memo->seqNumber == seqNumber)
            return &entry;
    }
    return nullptr;
}

// Puts the given version of a memo into the lists in memory and leaves the disk alone. A memo
// found in neither list changes nothing.
void DayViewModel::updateMemoryState(const Memo &memo, const QDate &date)
{
    const auto sameMemo = [&](const Memo &candidate) {
        if (memo.memoId)
            return sameIdentity(candidate, memo);
        // Without an id only the number is left to go by, and m_memos carries no days, so the
        // memo's day has to be the selected one. Otherwise number 3 of another day would overwrite
        // number 3 of this one.
        return date == m_selectedDate && candidate.seqNumber == memo.seqNumber;
    };
    const auto inDay = std::find_if(m_memos.cbegin(), m_memos.cend(), sameMemo);
    if (inDay != m_memos.cend()) {
        QList<Memo> memos = m_memos;
        memos[inDay - m_memos.cbegin()] = memo;
        setMemos(std::move(memos));
    }

    const MemoEntry *entry = timelineEntry(date, memo.seqNumber);
    if (!entry)
        return;
    const qsizetype index = entry - m_allMemos.constData();
    // Unpinning in the pinned timeline, or failing the filter's test, removes the row; any other
    // edit replaces it at its position, even if the query would now sort it elsewhere.
    const bool leavesTimeline = (m_timelineMode == TimelineMode::pinned && !memo.pinned)
        || (m_filterMembership && !m_filterMembership(memo));
    if (leavesTimeline)
        spliceTimeline({{index, 1, {}}});
    else
        spliceTimeline({{index, 1, {MemoEntry(date, memo)}}});
}

// Shows the edit at once and writes it afterwards on the save queue; if the write fails, the copy
// on disk is put back. The day is the given one, else that of the timeline entry with the same id,
// else the selected date.
void DayViewModel::updateMemo(const Memo &edited, const std::optional<QDate> &date, const std::optional<Memo> &expected)
{
    // The caller's memo may be an entry of the lists changed below.
    const Memo memo = edited;
    const QDate day = date ? *date : timelineDayOf(memo).value_or(m_selectedDate);
    std::optional<Memo> baseline = expected;
    // Must be read before updateMemoryState replaces the entry, or the baseline handed to
    // commitMemo would be the edit itself.
    if (const MemoEntry *entry = timelineEntry(day, memo.seqNumber); entry && !baseline)
        baseline = entry->memo;

    markSaving();
    updateMemoryState(memo, day);

    MemoWriter::Write write;
    write.step = [dayStore = m_dayStore, memo, day, baseline]() mutable {
        dayStore.commitMemo(memo, day, baseline);
        return MemoWriter::Written{memo, day};
    };
    write.yieldsToRestore = false;
    write.readDiskCopy = [memoStore = m_dayStore.memoStore(), day, seqNumber = memo.seqNumber]() -> std::optional<Memo> {
        try {
            return memoStore.read(day, seqNumber);
        } catch (const std::exception &) {
            // An unreadable file counts as no copy: the edit then stays on screen and only the
            // error is reported.
            return std::nullopt;
        }
    };
    write.fail = [this, memo, day](const std::exception_ptr &error, const std::optional<Memo> &diskCopy) {
        const QString message = QStringLiteral("更新笔记失败：") + ZaveloError::describe(error);
        // An entry edited again since then keeps the newer edit.
        const bool stillShown = std::any_of(m_allMemos.cbegin(), m_allMemos.cend(),
                                            [&memo](const MemoEntry &entry) { return entry.memo == memo; });
        if (diskCopy && stillShown)
            updateMemoryState(*diskCopy, day);
        markSaveFailed(message);
        setLastError(message);
    };
    m_memoWriter.write(*m_environment.saveQueue, std::move(write));
}

// Unlike updateMemo, this changes the lists only through publish, after the write, so there is
// nothing to put back on failure. The caller follows the result through the future.
QFuture<void> DayViewModel::saveMemoAsync(const Memo &memo, const QDate &date, const std::optional<Memo> &expected)
{
    markSaving();
    MemoWriter::Write write;
    write.step = [dayStore = m_dayStore, memo, date, expected]() mutable {
        dayStore.commitMemo(memo, date, expected, DayStore::ReadBack::yes);
        return MemoWriter::Written{memo, date};
    };
    write.landedAfterAll = [dayStore = m_dayStore, memo, date]() -> std::optional<MemoWriter::Written> {
        if (LandedMemos(dayStore).edited(date, memo))
            return MemoWriter::Written{memo, date};
        return std::nullopt;
    };
    write.publish = [this](const MemoWriter::Written &written) { updateMemoryState(written.memo, written.date); };
    // The conversion drops the written memo but keeps the completion and any exception.
    return QFuture<void>(m_memoWriter.write(*m_environment.saveQueue, std::move(write)));
}

void DayViewModel::togglePin(const Memo &memo, const std::optional<QDate> &date)
{
    Memo changed = memo;
    changed.pinned = !changed.pinned;
    // A locked memo is always a pinned one, so removing the pin removes the lock as well.
    if (!changed.pinned)
        changed.lockedOnTop = false;
    // The unchanged memo goes along as the expected version, so the baseline is what the caller
    // saw and not the timeline's entry.
    updateMemo(changed, date, memo);
}

void DayViewModel::toggleLockOnTop(const Memo &memo, const std::optional<QDate> &date)
{
    Memo changed = memo;
    changed.lockedOnTop = !changed.lockedOnTop;
    // The other half of the rule in togglePin: locking pins the memo too, while unlocking leaves
    // the pin in place.
    if (changed.lockedOnTop)
        changed.pinned = true;
    updateMemo(changed, date, memo);
}

// MARK: creation

QFuture<Memo> DayViewModel::createCompleteMemo(const CompleteMemo &given, NewMemoArrival arrival)
{
    markSaving();
    // Given before the write, so the disk can tell whether it landed.
    CompleteMemo content = given;
    content.memoId = given.memoId.value_or(Memo::makeMemoId());
    MemoWriter::Write write;
    write.step = [dayStore = m_dayStore, attachments = m_attachmentManager, writes = &m_writes, content]() mutable {
        // One queue job: the attachments land in the day before the memo that lists them,
        // and the number is taken right before the file is written.
        Memo memo = writes->write([&] {
            attachments.preparePendingAttachments(content.attachments, content.sourceDates, content.fallbackDate,
                                                  content.date);
            DayStore::NewMemo newMemo;
            newMemo.body = content.body;
            newMemo.tags = content.tags;
            newMemo.mood = content.mood;
            newMemo.attachments = content.attachments;
            newMemo.originalNames = content.originalNames;
            newMemo.audioTranscripts = content.transcripts;
            newMemo.memoId = content.memoId;
            return dayStore.createMemo(content.date, newMemo, DayStore::ReadBack::yes);
        });
        return MemoWriter::Written{std::move(memo), content.date};
    };
    // Looks the memo up by the id chosen above, since its number is only given inside the step and
    // is not known here.
    write.landedAfterAll = [dayStore = m_dayStore, content]() -> std::optional<MemoWriter::Written> {
        if (std::optional<Memo> memo = LandedMemos(dayStore).created(content.date, *content.memoId))
            return MemoWriter::Written{std::move(*memo), content.date};
        return std::nullopt;
    };
    if (arrival == NewMemoArrival::splicedIn)
        write.publish = [this](const MemoWriter::Written &written) {
            // Inserts at timeline position 0 and removes nothing. On the display an unpinned memo
            // still comes after the pins: with 2 pins it appears at row 2. For any other arrival
            // publish stays unset and the timeline is not touched here.
            spliceTimeline({{0, 0, {MemoEntry(written.date, written.memo)}}});
        };
    // Runs on the pool and so does not queue behind earlier saves; the write coordinator entered
    // inside the step joins attachments and memo into one write.
    return m_memoWriter.write(*m_environment.background, std::move(write));
}

// MARK: attachments and moving

QFuture<AttachmentManager::ImportResult> DayViewModel::storeAttachment(const QString &sourcePath,
                                                                       const QDate &day) const
{
    // A failed copy travels in the future as an exception; importAttachment turns it into
    // lastError.
    return Background::run(*m_environment.background,
                           [writes = &m_writes, attachments = m_attachmentManager, sourcePath, day] {
                               return writes->write([&] { return attachments.importFile(sourcePath, day); });
                           });
}

QFuture<std::optional<AttachmentManager::ImportResult>> DayViewModel::importAttachment(const QString &sourcePath,
                                                                                       const std::optional<QDate> &date)
{
    // The continuation takes the future itself and not its value, because Qt skips a value
    // continuation when the import threw. result() rethrows the exception here, where it becomes
    // an error text and an empty result.
    return storeAttachment(sourcePath, date.value_or(m_selectedDate))
        .then(this,
              [this](
                  QFuture<AttachmentManager::ImportResult> finished) -> std::optional<AttachmentManager::ImportResult> {
                  try {
                      return finished.result();
                  } catch (...) {
                      setLastError(QStringLiteral("导入附件失败：") + ZaveloError::describe(std::current_exception()));
                      return std::nullopt;
                  }
              });
}

void DayViewModel::importAttachmentToMemo(const QString &sourcePath, const Memo &memo, const std::optional<QDate> &date)
{
    // Settled before the import starts, so the file and the memo go to the same day even if the
    // selection changes meanwhile.
    const QDate day = date ? *date : timelineDayOf(memo).value_or(m_selectedDate);
    importAttachment(sourcePath, day)
        .then(this, [this, memo, day](const std::optional<AttachmentManager::ImportResult> &imported) {
            // importAttachment has already reported the error.
            if (!imported)
                return;
            // Start from the freshest copy, so edits made since the caller's list was built survive.
            Memo freshest = memo;
            if (const MemoEntry *entry = timelineEntry(day, memo.seqNumber)) {
                freshest = entry->memo;
            } else {
                const auto inDay = std::find_if(m_memos.cbegin(), m_memos.cend(), [&memo](const Memo &candidate) {
                    return candidate.seqNumber == memo.seqNumber;
                });
                if (inDay != m_memos.cend())
                    freshest = *inDay;
            }
            freshest.editAttachments().append(imported->filename);
            freshest.editOriginalNames().insert(imported->filename, imported->originalName);
            // No expected version is passed, so updateMemo takes the timeline's entry as the
            // baseline, if there is one.
            updateMemo(freshest, day);
        });
}

void DayViewModel::moveMemo(const Memo &memo, const QDate &from, const QDate &to)
{
    // The date popover reports its day even when it is unchanged: a move within the day
    // changes nothing (taking the memo out of the timeline would hide it until a reload).
    if (from == to)
        return;
    markSaving();
    // The memo may get another number in its new day, and the index and the lists still know it by
    // the old one.
    const int oldNumber = memo.seqNumber;
    Memo moved;
    try {
        // The move runs right here and not as a queued job, so its new number is known before the
        // index or the lists are touched. A failure returns with all of them unchanged.
        moved = m_dayStore.moveMemo(memo, from, to);
    } catch (...) {
        const QString message = QStringLiteral("修改日期失败：") + ZaveloError::describe(std::current_exception());
        markSaveFailed(message);
        reportError(message);
        return;
    }

    if (m_searchIndex) {
        // Index entries go by day and number, so the old pair is removed and the memo is entered
        // under the new one.
        m_searchIndex->removeMemo(from, oldNumber);
        m_searchIndex->indexMemo(moved, to);
    }

    // The memo leaves the timeline; the next load shows it under its new day.
    removeFromTimeline({{from, oldNumber}});

    QList<Memo> memos = m_memos;
    if (from == m_selectedDate)
        memos.removeIf([oldNumber](const Memo &candidate) { return candidate.seqNumber == oldNumber; });
    const bool alreadyListed = std::any_of(memos.cbegin(), memos.cend(), [&moved](const Memo &candidate) {
        return candidate.seqNumber == moved.seqNumber;
    });
    // As the two days differ, at most one of them is the selected one: the memo either leaves the
    // day list or joins it. Joining, it is sorted into place by its number.
    if (to == m_selectedDate && !alreadyListed) {
        memos.prepend(moved);
        std::stable_sort(memos.begin(), memos.end(),
                         [](const Memo &a, const Memo &b) { return a.seqNumber < b.seqNumber; });
    }
    if (from == m_selectedDate || to == m_selectedDate)
        setMemos(std::move(memos));

    notifySaved();
    markSaved();
}

// MARK: trash

void DayViewModel::deleteMemo(const Memo &memo, const std::optional<QDate> &date)
{
    const QDate day = date ? *date : timelineDayOf(memo).value_or(m_selectedDate);
    // The memo stays in the lists until the move has ended and applyTrashOutcome takes it out.
    m_trashQueue.perform(TrashManager::Move{{{day, memo}}});
}

void DayViewModel::deleteMemos(const QList<TrashManager::DatedMemo> &items)
{
    if (!items.isEmpty())
        m_trashQueue.perform(TrashManager::Move{items});
}

void DayViewModel::undoDelete()
{
    // Starting the restore sets the flag at once when the queue is idle, so a second call right
    // after it does not queue the same entries again.
    if (m_pendingUndoDelete && !m_isPerformingTrashOperation)
        m_trashQueue.perform(TrashManager::Restore{m_pendingUndoDelete->entries});
}

void DayViewModel::dismissUndo()
{
    setPendingUndoDelete(std::nullopt);
}

void DayViewModel::restoreFromTrash(const DayStore::TrashEntry &entry)
{
    m_trashQueue.perform(TrashManager::Restore{{entry}});
}

void DayViewModel::batchRestoreTrash(const QList<DayStore::TrashEntry> &entries)
{
    // The queue drops only empty moves by itself; an empty restore or delete would run as an
    // operation and has to be stopped before it.
    if (!entries.isEmpty())
        m_trashQueue.perform(TrashManager::Restore{entries});
}

void DayViewModel::batchDeleteTrash(const QList<DayStore::TrashEntry> &entries)
{
    if (!entries.isEmpty())
        m_trashQueue.perform(TrashManager::Delete{entries});
}

void DayViewModel::emptyTrash()
{
    m_trashQueue.perform(TrashManager::Empty{});
}

void DayViewModel::loadTrash()
{
    // No listing is needed during an operation, because its outcome brings the entries.
    if (m_isPerformingTrashOperation)
        return;
    setIsLoadingTrash(true);
    m_trashQueue.list();
}

void DayViewModel::startTrashOperation()
{
    setIsPerformingTrashOperation(true);
    // The queue drops a listing still in flight when an operation starts, so the callback that
    // would clear this flag does not come.
    setIsLoadingTrash(false);
    markSaving();
}

// Goes by what the outcome says was done, not by what was asked: some memos can have moved even
// though the outcome carries an error.
void DayViewModel::applyTrashOutcome(const TrashManager::Operation &operation, const TrashManager::Outcome &outcome)
{
    setTrashEntries(outcome.entries);
    setIsPerformingTrashOperation(false);

    const bool move = std::holds_alternative<TrashManager::Move>(operation);
    if (!outcome.moved.isEmpty()) {
        QSet<QString> movedKeys;
        QList<std::pair<QDate, int>> movedMemos;
        for (const DayStore::TrashEntry &entry : outcome.moved) {
            movedKeys.insert(memoKey(entry.originalDate, entry.memo.seqNumber));
            movedMemos.append({entry.originalDate, entry.memo.seqNumber});
        }
        removeFromTimeline(movedMemos);
        QList<Memo> memos = m_memos;
        // The day list carries no dates, so the selected date completes the key; memos deleted
        // from other days match nothing here.
        memos.removeIf([&](const Memo &memo) { return movedKeys.contains(memoKey(m_selectedDate, memo.seqNumber)); });
        setMemos(std::move(memos));
        // Replaces an earlier offer, so undoDelete covers only the latest deletion.
        setPendingUndoDelete(PendingUndoDelete{QUuid::createUuid(), outcome.moved,
                                               QStringLiteral("已删除 %1 条").arg(outcome.moved.size())});
    } else if (m_pendingUndoDelete) {
        // The offer shrinks to the entries still in the trash.
        QSet<QString> remaining;
        for (const DayStore::TrashEntry &entry : outcome.entries)
            remaining.insert(entry.id());
        QList<DayStore::TrashEntry> kept = m_pendingUndoDelete->entries;
        kept.removeIf([&remaining](const DayStore::TrashEntry &entry) { return !remaining.contains(entry.id()); });
        // If one of three offered entries was restored singly, the offer goes on with the other
        // two; once none is left in the trash, it is withdrawn.
        if (kept.isEmpty())
            setPendingUndoDelete(std::nullopt);
        else
            setPendingUndoDelete(PendingUndoDelete{QUuid::createUuid(), kept, m_pendingUndoDelete->label});
    }

    // Moves and restores change which memos exist, so the timeline is read again, a filtered one
    // included because of the true. Deleting from the trash or emptying it leaves the timeline
    // alone.
    if (move || std::holds_alternative<TrashManager::Restore>(operation)) {
        refreshCurrentTimeline(true);
        notifySaved();
    }

    // Comes after the lists are updated, so a partial failure still shows what was done and then
    // ends in the failed state instead of the saved one.
    if (outcome.error) {
        const QString message = QStringLiteral("回收站操作未全部完成，已刷新实际结果：") + *outcome.error;
        markSaveFailed(message);
        reportError(message);
    } else {
        markSaved();
    }
}

// MARK: undo of imports

QFuture<ImportUndoManager::Outcome> DayViewModel::undoFlomoImport()
{
    return runImportUndo([](const ImportUndoManager &manager) { return manager.undoFlomoImport(); });
}

QFuture<ImportUndoManager::Outcome> DayViewModel::undoLatestNotesImport()
{
    return runImportUndo([](const ImportUndoManager &manager) { return manager.undoLatestNotesBatch(); });
}

QFuture<int> DayViewModel::countFlomoImports()
{
    return countImports([](const ImportUndoManager &manager) { return manager.countFlomoImports(); });
}

QFuture<int> DayViewModel::countLatestNotesImport()
{
    return countImports([](const ImportUndoManager &manager) { return manager.countLatestNotesBatch(); });
}

QFuture<ImportUndoManager::Outcome>
DayViewModel::runImportUndo(std::function<ImportUndoManager::Outcome(const ImportUndoManager &)> undo)
{
    // A job of the save queue: it runs after every save queued before it, and the walk over
    // all memos stays off the main thread.
    return Background::runThen(
        *m_environment.saveQueue, this, [manager = m_importUndoManager, undo] { return undo(manager); },
        [this](ImportUndoManager::Outcome outcome) {
            // Only when memos were moved do the lists need a reload. The view then switches to the
            // first page of all memos, whichever timeline was open, and the trash is listed again.
            if (outcome.moved > 0) {
                loadAllMemos();
                loadTrash();
                notifySaved();
            }
            return outcome;
        });
}

QFuture<int> DayViewModel::countImports(std::function<int(const ImportUndoManager &)> count)
{
    // Goes to the pool and not the save queue, so it does not wait for saves queued earlier and
    // may count without them.
    return Background::runThen(
        *m_environment.background, this, [manager = m_importUndoManager, count] { return count(manager); },
        [](int total) { return total; });
}
