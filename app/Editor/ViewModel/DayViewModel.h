#pragma once

#include "AI/Records/AIConfig.h"
#include "AI/Records/TTSConfig.h"
#include "Core/Concurrency/SerialExecutor.h"
#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Extensions/ListSplice.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Search/MemoEntry.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/Search/TimelineQueryStore.h"
#include "Core/Storage/StorageClock.h"
#include "Core/Storage/TrashManager.h"
#include "Core/Storage/VersionStore.h"
#include "Editor/ViewModel/DayTrashQueue.h"
#include "Editor/ViewModel/MemoWriter.h"
#include "Editor/ViewModel/PinnedOrder.h"
#include "Editor/ViewModel/TimelineLoader.h"
#include "Editor/ViewModel/TimelinePaging.h"
#include "Import/ImportUndoManager.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class DataWriteCoordinator;

// The main window's single state object: the current timeline (one day, all memos, a tag,
// a quick filter, the pinned memos or search results), what the feed displays of it in
// lock and pin order with paging, the state of the last memo write, the texts of the two
// window alerts, and every memo operation of the window.
//
// It lives on the main thread; every operation is called there and changes its state
// there. Reads run on the background executor and their results come back to the main
// thread, where a superseded load is dropped. Updates, saves and trash work run one at a
// time on the view model's own serial save queue, each entering the data root's write
// queue; every timeline load first passes a barrier on the save queue, so it sees every
// write issued before it. No job ever waits for the main thread.
//
// Every published field has a signal that is emitted on every assignment, also when the
// value did not change.
class DayViewModel : public QObject {
    Q_OBJECT
public:
    enum class TimelineMode { day, all, filtered, pinned };
    Q_ENUM(TimelineMode)

    // The state of the last memo write, which the composer's status line shows.
    struct SaveState {
        enum class Kind { saved, failed, idle, saving };

        Kind kind = Kind::idle;
        QDateTime savedAt; // saved: when the write succeeded
        QString failure;   // failed: the text for the user

        static SaveState idle() { return {}; }
        static SaveState saving() { return {Kind::saving, {}, {}}; }
        static SaveState saved(const QDateTime &at) { return {Kind::saved, at, {}}; }
        static SaveState failed(const QString &text) { return {Kind::failed, {}, text}; }

        bool operator==(const SaveState &other) const = default;
    };

    // The last deletion that can still be undone.
    struct PendingUndoDelete {
        QUuid id; // new whenever the offer is made or changes
        // The entries that deletion made and that are still in the trash.
        QList<DayStore::TrashEntry> entries;
        QString label; // "已删除 N 条"

        bool operator==(const PendingUndoDelete &other) const = default;
    };

    // A query of the timeline store; runs on any thread and keeps no state.
    using TimelineQuery = std::function<QList<MemoEntry>(const TimelineQueryStore &)>;
    // Whether an edited memo still belongs to the current filtered timeline.
    using MembershipPredicate = std::function<bool(const Memo &)>;

    // What a new memo is made of, as the composer hands it over.
    struct CompleteMemo {
        QString body;
        QStringList tags;
        std::optional<qint64> mood;
        // Stored names of the pending attachments, in the order the memo lists them.
        QStringList attachments;
        TranscriptMap transcripts;
        TextMap originalNames;
        // The day the memo belongs to.
        QDate date;
        // For each pending attachment still lying in another day's folder, that day.
        QHash<QString, QDate> sourceDates;
        // The day whose folder holds every pending attachment sourceDates does not name.
        QDate fallbackDate;
        // The identity the memo is written with; a new one when absent.
        std::optional<QString> memoId;
    };

    // Where the view model's work runs and what time it is.
    struct Environment {
        // Timeline reads, the on-this-day count and memo creation.
        std::shared_ptr<WorkExecutor> background;
        // "com.zavelo.save": updates, saves and trash work, in the order issued.
        std::shared_ptr<SerialExecutor> saveQueue;
        StorageClock clock = systemClock();

        // A thread pool, a serial queue of its own and the system clock.
        static Environment standard();
    };

    // `searchIndex` may be null (no index); when given it must outlive the view model.
    explicit DayViewModel(DayStore dayStore, SearchIndex *searchIndex, Environment environment = Environment::standard(),
                          QObject *parent = nullptr);
    ~DayViewModel() override;
    // For the application's last teardown, just before the view model is destroyed: hands
    // the loaded timelines to ProcessExitRelease instead of freeing them memo by memo.
    // Writes already queued still run when the view model is destroyed.
    void abandonTimelinesAtExit();

    // The key of a memo's place: its day "yyyy-MM-dd", "-", its number without leading zeros.
    static QString memoKey(const QDate &date, int seqNumber);

    // Published state.
    const std::optional<QString> &lastError() const { return m_lastError; }
    const std::optional<QString> &lastSuccess() const { return m_lastSuccess; }
    const SaveState &saveState() const { return m_saveState; }
    // The selected day's memos as its last load delivered them, kept in step by edits.
    const QList<Memo> &memos() const { return m_memos; }
    // The current timeline in query order.
    const QList<MemoEntry> &allMemos() const { return m_allMemos; }
    // What the feed shows: lock and pin order, paged in the all-memos timeline.
    const QList<MemoEntry> &displayMemos() const { return m_displayMemos; }
    // How displayMemos changed at the last displayMemosChanged(): the rows that changed in
    // place (a memo written, edited or gone, a page more), or none when it changed as a whole.
    const std::optional<ListSplices> &displayMemosSplices() const { return m_displaySplices; }
    bool hasLoadedInitialTimeline() const { return m_hasLoadedInitialTimeline; }
    bool isLoadingTimeline() const { return m_isLoadingTimeline; }
    const QDate &selectedDate() const { return m_selectedDate; }
    TimelineMode timelineMode() const { return m_timelineMode; }
    const std::optional<QString> &activeSearchQuery() const { return m_activeSearchQuery; }
    const std::optional<QString> &currentFilterTag() const { return m_currentFilterTag; }
    int searchResultCount() const { return m_searchResultCount; }
    const QHash<QString, QString> &searchSnippets() const { return m_searchSnippets; }
    bool hasOnThisDay() const { return m_hasOnThisDay; }
    const TTSConfig &ttsConfig() const { return m_ttsConfig; }
    // The trash as last loaded or left by a trash operation.
    const QList<DayStore::TrashEntry> &trashEntries() const { return m_trashEntries; }
    const std::optional<PendingUndoDelete> &pendingUndoDelete() const { return m_pendingUndoDelete; }
    bool isLoadingTrash() const { return m_isLoadingTrash; }
    bool isPerformingTrashOperation() const { return m_isPerformingTrashOperation; }

    // The stores of the data root, for the views that work on it directly.
    const DayStore &dayStore() const { return m_dayStore; }
    const DiskPaths &paths() const { return m_dayStore.paths(); }
    const VersionStore &versionStore() const { return m_versionStore; }
    const AttachmentManager &attachmentManager() const { return m_attachmentManager; }
    const DraftStore &draftStore() const { return m_draftStore; }
    const TimelineQueryStore &timelineQueryStore() const { return m_timelineQueryStore; }
    SearchIndex *searchIndex() const { return m_searchIndex; }

    // Settings the application hands over when the window is shown.
    const AIConfig &aiConfig() const { return m_aiConfig; }
    void setAiConfig(const AIConfig &config) { publish(m_aiConfig, config, &DayViewModel::aiConfigChanged); }
    void setTtsConfig(const TTSConfig &config);
    // Called on the main thread after every successful write; the window root installs it.
    void setOnSavedSuccessfully(std::function<void()> hook) { m_onSavedSuccessfully = std::move(hook); }
    // The window closes its alerts by clearing these.
    void setLastError(const std::optional<QString> &text);
    void setLastSuccess(const std::optional<QString> &text);
    // Shows `text` in the window's error alert.
    void reportError(const QString &text) { setLastError(text); }

    // Timeline loads: each returns at once and supersedes the load in flight.
    void loadAllMemos();
    void loadDay(const QDate &date);
    void loadMemosWithTag(const QString &tag);
    void loadMemosNoTag();
    void loadMemosWithImages();
    void loadMemosWithLinks();
    void loadMemosWithAudio();
    void loadMemosWithAttachments();
    void loadOnThisDay();
    void loadPinnedMemos();
    // Shows the memos of `results` (read from disk) with their snippets.
    void loadSearchResults(const QList<SearchIndex::SearchResult> &results, const QString &query);
    // How many timelines were chosen so far: every load counts but the runs again of the
    // timeline shown (refreshCurrentTimeline), so a change tells that another timeline was
    // asked for meanwhile.
    quint64 timelineChoices() const { return m_timelineChoices; }
    // Runs the current timeline again; a search, tag or quick filter only when
    // `triggeredByExternalWrite` (memos were written by others, or in bulk). All memos are
    // shown as far as the user had paged them.
    void refreshCurrentTimeline(bool triggeredByExternalWrite);
    // Recomputes hasOnThisDay in the background, for the present day.
    void refreshOnThisDayFlag();

    // Paging of the all-memos timeline.
    bool canLoadMoreDisplayMemos() const;
    void loadMoreDisplayMemos();
    void loadAllDisplayMemos();
    // Pages on until that memo of the timeline is displayed (a memo just written lands
    // below every pinned memo, which may fill many pages); false when it is already shown
    // or not in the timeline.
    bool showDisplayMemosThrough(const QDate &date, int seqNumber);
    // The snippet of that memo in the current search, if it is a result.
    std::optional<QString> searchSnippet(const QDate &date, int seqNumber) const;

    // Changes an existing memo at once in the lists and writes it in the background against
    // `expected`, the copy the change was made from (a card's memo as the card shows it), or
    // without one the copy the lists held: a change made from a copy older than the disk's
    // (a version restored since) is refused, never written over it. A failure rolls the lists
    // back to the disk copy and reports "更新笔记失败：" with the reason. Without a date, the
    // memo's day in the timeline, else the selected day.
    void updateMemo(const Memo &memo, const std::optional<QDate> &date = std::nullopt,
                    const std::optional<Memo> &expected = std::nullopt);
    // Writes the memo against `expected` and, once it is on disk, puts it into the lists.
    // The future finishes on the main thread after the state changed; it carries the
    // write's error (a ZaveloError or the file system's exception) on failure.
    QFuture<void> saveMemoAsync(const Memo &memo, const QDate &date, const std::optional<Memo> &expected);
    // Pinning and locking through updateMemo(), against `memo`: locking pins, unpinning
    // unlocks.
    void togglePin(const Memo &memo, const std::optional<QDate> &date = std::nullopt);
    void toggleLockOnTop(const Memo &memo, const std::optional<QDate> &date = std::nullopt);

    // How a new memo reaches the timeline once it is written.
    enum class NewMemoArrival {
        // Put first in the timeline shown, whose pages stay as they are.
        splicedIn,
        // With the timeline the caller loads anew as the write succeeds (the composer's send
        // shows every memo again from the first page): spliced into the rows that load
        // replaces, the memo would first cost a copy of every row shown.
        reloaded,
    };
    // Writes a new memo of `content.date` under the day's next number, with its pending
    // attachments copied into the day first, and lets it reach the timeline as `arrival`
    // says. The future finishes on the main thread with the memo as written, or with the
    // error.
    QFuture<Memo> createCompleteMemo(const CompleteMemo &content, NewMemoArrival arrival = NewMemoArrival::splicedIn);

    // Copies a file into the day's folder on a background thread, through the root's write
    // queue; the future carries the stored name, or the error. Reports nothing itself.
    QFuture<AttachmentManager::ImportResult> storeAttachment(const QString &sourcePath, const QDate &day) const;
    // Copies a file into the day's folder (the selected day without a date) on a background
    // thread, so the main thread never waits for the root's write queue (a backup or an
    // import may hold it). The future finishes on the main thread with the stored name, or
    // with nothing, "导入附件失败：" and the reason then in the error alert.
    QFuture<std::optional<AttachmentManager::ImportResult>>
    importAttachment(const QString &sourcePath, const std::optional<QDate> &date = std::nullopt);
    // Imports the file and, once it is stored, adds it to the memo through updateMemo().
    void importAttachmentToMemo(const QString &sourcePath, const Memo &memo,
                                const std::optional<QDate> &date = std::nullopt);
    // Moves the memo to another day (blocking on the data root's write queue) and takes it
    // out of the current timeline; "修改日期失败：" and the reason on failure. The same day
    // changes nothing.
    void moveMemo(const Memo &memo, const QDate &from, const QDate &to);

    // Trash work: every change of the trash joins one queue and runs on the save queue, one
    // operation at a time; its outcome updates the trash list, the timeline, the undo offer,
    // the save state and, on a failure part-way, the error alert.
    //
    // Moves the memo into the trash (without a date: its day in the timeline, else the
    // selected day). A memo whose move is already queued is not queued again.
    void deleteMemo(const Memo &memo, const std::optional<QDate> &date = std::nullopt);
    // Moves all of them into the trash as one operation, with one undo offer.
    void deleteMemos(const QList<TrashManager::DatedMemo> &items);
    // Restores the entries of the undo offer, unless a trash operation is running.
    void undoDelete();
    // Withdraws the undo offer.
    void dismissUndo();
    // Reloads trashEntries; nothing while an operation runs (its outcome brings the list).
    void loadTrash();
    void restoreFromTrash(const DayStore::TrashEntry &entry);
    void batchRestoreTrash(const QList<DayStore::TrashEntry> &entries);
    void batchDeleteTrash(const QList<DayStore::TrashEntry> &entries);
    void emptyTrash();

    // Takes back every flomo import, or the latest Notes import batch (none while no batch
    // tag is in use), into the trash as one job of the save queue, after every write
    // queued before it; when it moved memos, all memos and the trash are loaded and the
    // saved hook runs. The future finishes on the main thread with the moved and failed
    // counts.
    QFuture<ImportUndoManager::Outcome> undoFlomoImport();
    QFuture<ImportUndoManager::Outcome> undoLatestNotesImport();
    // What the two undos would take, counted on the background executor; the future
    // finishes on the main thread.
    QFuture<int> countFlomoImports();
    QFuture<int> countLatestNotesImport();

Q_SIGNALS:
    void lastErrorChanged();
    void lastSuccessChanged();
    void saveStateChanged();
    void memosChanged();
    void allMemosChanged();
    void displayMemosChanged();
    void hasLoadedInitialTimelineChanged();
    void isLoadingTimelineChanged();
    void selectedDateChanged();
    void timelineModeChanged();
    void activeSearchQueryChanged();
    void currentFilterTagChanged();
    void searchResultCountChanged();
    void searchSnippetsChanged();
    void hasOnThisDayChanged();
    void aiConfigChanged();
    void ttsConfigChanged();
    void trashEntriesChanged();
    void pendingUndoDeleteChanged();
    void isLoadingTrashChanged();
    void isPerformingTrashOperationChanged();

private:
    // A timeline as a load hands it to the main thread, its pin groups already found.
    struct LoadedTimeline {
        QList<MemoEntry> entries;
        PinnedOrder pinnedOrder;

        static LoadedTimeline of(QList<MemoEntry> entries);
    };

    // Assigns a published field and announces it.
    template <typename T, typename V>
    void publish(T &field, V &&value, void (DayViewModel::*changed)())
    {
        field = std::forward<V>(value);
        Q_EMIT(this->*changed)();
    }

    void setSaveState(const SaveState &state);
    void setMemos(QList<Memo> memos);
    // Also recomputes displayMemos, before either change is announced.
    void setAllMemos(QList<MemoEntry> entries);
    // The same for a loaded timeline, whose pin groups are already known.
    void setTimeline(LoadedTimeline timeline);
    // Changes the current timeline in place (a copy only where another holder shares it)
    // and recomputes displayMemos, announcing both as a new timeline would.
    void patchTimeline(const std::function<void(QList<MemoEntry> &)> &change);
    // `removed` entries at `position` give way to `inserted`.
    struct TimelineSplice {
        qsizetype position = 0;
        qsizetype removed = 0;
        QList<MemoEntry> inserted;
    };
    // The same for splices applied in order: where no pinned memo takes part, the pin groups
    // move along and the display list's change is told as splices, so that nothing walks the
    // whole timeline.
    void spliceTimeline(const QList<TimelineSplice> &splices);
    // Takes the memos (day and number) out of the timeline, as splices where they are few.
    void removeFromTimeline(const QList<std::pair<QDate, int>> &memos);
    void setIsLoadingTimeline(bool loading);
    void setSelectedDate(const QDate &date);
    void setTimelineMode(TimelineMode mode);
    void setActiveSearchQuery(const std::optional<QString> &query);
    void setCurrentFilterTag(const std::optional<QString> &tag);
    void setSearchResultCount(int count);
    void setSearchSnippets(QHash<QString, QString> snippets);
    void setHasOnThisDay(bool value);
    void setTrashEntries(QList<DayStore::TrashEntry> entries);
    void setPendingUndoDelete(const std::optional<PendingUndoDelete> &offer);
    void setIsLoadingTrash(bool loading);
    void setIsPerformingTrashOperation(bool performing);

    void markSaving();
    void markSaved();
    void markSaveFailed(const QString &text);
    void notifySaved();

    void clearSearchContext();
    void recomputeDisplayMemos();
    // How many entries of the current timeline the feed shows.
    qsizetype displayedCount() const;
    void setDisplayMemos(QList<MemoEntry> shown, std::optional<ListSplices> splices);
    // Shows the timeline up to `limit` entries: the display list grows at its end.
    void showDisplayMemosUpTo(qsizetype limit);
    // Frees a list that may hold a whole timeline off the main thread.
    void release(QList<MemoEntry> entries) const;

    // loadAllMemos() without going back to the first page.
    void reloadAllMemos();
    // The quick filters and the pinned timeline.
    void loadTimelineQuery(TimelineMode mode, MembershipPredicate membership, TimelineQuery query);
    void reloadSearch(const QString &query);
    void applyTimeline(LoadedTimeline timeline);

    // Puts the memo into the in-memory lists in place of its earlier copy.
    void updateMemoryState(const Memo &memo, const QDate &date);
    // The day of the first timeline entry with the memo's identity, if any.
    std::optional<QDate> timelineDayOf(const Memo &memo) const;
    // The first timeline entry of that day and number.
    const MemoEntry *timelineEntry(const QDate &date, int seqNumber) const;

    void startTrashOperation();
    void applyTrashOutcome(const TrashManager::Operation &operation, const TrashManager::Outcome &outcome);
    QFuture<ImportUndoManager::Outcome>
    runImportUndo(std::function<ImportUndoManager::Outcome(const ImportUndoManager &)> undo);
    QFuture<int> countImports(std::function<int(const ImportUndoManager &)> count);

    // Published fields.
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastSuccess;
    SaveState m_saveState;
    QList<Memo> m_memos;
    QList<MemoEntry> m_allMemos;
    QList<MemoEntry> m_displayMemos;
    PinnedOrder m_pinnedOrder;
    std::optional<ListSplices> m_displaySplices;
    bool m_hasLoadedInitialTimeline = false;
    bool m_isLoadingTimeline = false;
    QDate m_selectedDate;
    TimelineMode m_timelineMode = TimelineMode::day;
    std::optional<QString> m_activeSearchQuery;
    std::optional<QString> m_currentFilterTag;
    int m_searchResultCount = 0;
    QHash<QString, QString> m_searchSnippets;
    bool m_hasOnThisDay = false;
    TTSConfig m_ttsConfig = TTSConfig::defaultConfig();
    QList<DayStore::TrashEntry> m_trashEntries;
    std::optional<PendingUndoDelete> m_pendingUndoDelete;
    bool m_isLoadingTrash = false;
    bool m_isPerformingTrashOperation = false;

    // The current quick filter, kept so that the timeline can be run again.
    MembershipPredicate m_filterMembership;
    TimelineQuery m_filteredQuery;
    quint64 m_timelineChoices = 0;
    // Set while the timeline shown is run again: no new choice.
    bool m_rerunningTimeline = false;

    DayStore m_dayStore;
    const VersionStore m_versionStore;
    const AttachmentManager m_attachmentManager;
    const DraftStore m_draftStore;
    const TimelineQueryStore m_timelineQueryStore;
    const TrashManager m_trashManager;
    const ImportUndoManager m_importUndoManager;
    SearchIndex *const m_searchIndex;
    DataWriteCoordinator &m_writes;
    AIConfig m_aiConfig = AIConfig::defaultConfig();

    const Environment m_environment;
    TimelineLoader m_timelineLoader;
    const MemoWriter m_memoWriter;
    DayTrashQueue m_trashQueue;
    qsizetype m_displayLimit = TimelinePaging::pageSize;
    std::function<void()> m_onSavedSuccessfully;

    static constexpr qsizetype searchReloadLimit = 50;
    // Below this many entries a list is freed where it is dropped.
    static constexpr qsizetype backgroundReleaseSize = 2000;
};
