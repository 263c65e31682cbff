/*
 * Keeps a snapshot of the view model's displayed memos as the feed's rows and carries out what is
 * done to them: card actions, batch delete and export, paging and scrolling. Model signals gather
 * into one scheduled pass that takes the new rows, announces contentChanged and then tries a
 * scroll left waiting. Rows, row index, timeline count and splices change together in takeRows, so
 * between passes they agree with each other even when the model has moved on. Browse, focus
 * writing and submitting share the one modeChanged signal.
 */
#include "Editor/DayFeed/DayFeedController.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoRowKey.h"
#include "Core/Storage/TagConfigStore.h"
#include "Editor/DayFeed/BatchExport.h"
#include "Editor/DayFeed/DayFeedRows.h"
#include "Editor/Sharing/SaveFileChooser.h"
#include "Editor/Sharing/SaveTarget.h"
#include "Editor/ViewModel/DayViewModel.h"

namespace {

// Lists this long are freed on a worker: freeing them takes longer than a frame.
constexpr qsizetype releaseOffMainThreadSize = 10000;

} // namespace

DayFeedController::DayFeedController(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_scrollTargets(m_setup.scheduler),
      m_scrollActivity(m_setup.scheduler)
{
    DayViewModel *model = m_setup.model;
    // The first rows are taken before the signals are connected, so the row getters have an answer
    // from the start.
    takeRows();
    // Qt calls slots in the order they were connected, so this one notes the splices before the
    // connection below schedules the pass that uses them.
    connect(model, &DayViewModel::displayMemosChanged, this, &DayFeedController::displayMemosChanged);
    for (const auto signal :
         {&DayViewModel::displayMemosChanged, &DayViewModel::allMemosChanged, &DayViewModel::activeSearchQueryChanged,
          &DayViewModel::searchResultCountChanged, &DayViewModel::searchSnippetsChanged,
          &DayViewModel::isLoadingTimelineChanged, &DayViewModel::aiConfigChanged, &DayViewModel::ttsConfigChanged})
        connect(model, signal, this, &DayFeedController::scheduleContentChanged);
    if (m_setup.tagConfig)
        connect(m_setup.tagConfig, &TagConfigStore::configChanged, this, &DayFeedController::scheduleContentChanged);
    connect(&m_batch, &BatchSelection::changed, this, &DayFeedController::batchChanged);
    connect(&m_scrollTargets, &FeedScrollTargets::scrollRequested, this, &DayFeedController::scrollToKey);
    connect(&m_scrollTargets, &FeedScrollTargets::focusComposerRequested, this,
            &DayFeedController::focusComposerRequested);
}

// Several model signals often belong to one change. The first schedules a pass and the others find
// it pending, so three signals in a row give one takeRows and one contentChanged.
void DayFeedController::scheduleContentChanged()
{
    if (m_contentChangePending)
        return;
    m_contentChangePending = true;
    QPointer<DayFeedController> self(this);
    m_setup.scheduler(this, std::chrono::milliseconds(0), [self] {
        if (!self)
            return;
        // Cleared before the rows are taken and announced, so a change that a contentChanged
        // listener makes schedules another pass instead of being lost. It also lets scrollToKey,
        // called from such a listener, treat the rows as current.
        self->m_contentChangePending = false;
        self->takeRows();
        Q_EMIT self->contentChanged();
        self->scrollToPendingKey();
    });
}

// Adds up the splices of the changes since the last pass. An empty optional means the difference
// is not known, and it sticks: after a known, an unknown and a known change the third still finds
// it empty, and takeRows rebuilds the index. takeRows then starts again from an empty list of
// splices.
void DayFeedController::displayMemosChanged()
{
    const std::optional<ListSplices> &splices = model().displayMemosSplices();
    if (m_pendingSplices && splices)
        m_pendingSplices->append(*splices);
    else
        m_pendingSplices.reset();
}

void DayFeedController::takeRows()
{
    // The rows these replace may be the last holder of a hundred thousand memos: they are
    // let go off the main thread.
    QList<MemoEntry> previous = std::exchange(m_rows, model().displayMemos());
    // isDetached tells that no one else shares the list, so dropping it here would free the memos
    // on this thread. A shared list merely loses one reference and needs no worker. The task does
    // nothing itself; the captured list goes with it.
    if (previous.size() >= releaseOffMainThreadSize && previous.isDetached())
        Background::sharedExecutor().post([dropped = std::move(previous)] {});
    m_timelineCount = model().allMemos().size();
    const DayViewModel::TimelineMode mode = model().timelineMode();
    // The selected date counts in day mode alone; in the other modes a new selected date does not
    // make a new timeline.
    const TimelineIdentity timeline{int(mode),
                                    mode == DayViewModel::TimelineMode::day ? model().selectedDate() : QDate(),
                                    model().currentFilterTag(), model().activeSearchQuery()};
    // Compared before m_timeline is overwritten; the other way round no timeline would ever count
    // as new.
    m_startsNewTimeline = timeline != m_timeline;
    m_timeline = timeline;
    // Splices describe steps from the previous rows, so they mean nothing across two timelines: a
    // new one gets none and its index is built from scratch.
    m_rowSplices = m_startsNewTimeline ? std::nullopt : std::exchange(m_pendingSplices, ListSplices());
    // Needed for a new timeline, where the exchange above is not evaluated and old splices would
    // leak into the next pass.
    m_pendingSplices = ListSplices();
    // The index must have been in step with the rows just replaced, as the splices are applied on
    // top of it. Without splices it is rebuilt from the whole list.
    if (m_rowSplices)
        m_rowIndex.splice(m_rows, *m_rowSplices);
    else
        m_rowIndex.rebuild(m_rows);
}

// The full load runs on the first showing and again after leftForAnotherPage, which clears the
// flag. Merely hiding and showing the feed keeps the timeline it has.
void DayFeedController::feedShown()
{
    if (!m_didInitialFeedLoad) {
        m_didInitialFeedLoad = true;
        model().loadAllMemos();
    }
    m_scrollTargets.feedShown();
    m_scrollActivity.start();
}

void DayFeedController::feedHidden()
{
    m_scrollActivity.stop();
}

// Puts the feed back to how it first opens: next load due, top of the list, no waiting scroll, no
// active memo, no selection and neither browse nor focus writing mode. Submitting is left alone,
// since a send may still be running.
void DayFeedController::leftForAnotherPage()
{
    m_didInitialFeedLoad = false;
    // Scrolled while hidden, the rows settle at once; the timeline the next showing loads
    // then arrives at the top, and the rows shown meanwhile are not built anew.
    jumpToTop();
    m_pendingScroll.reset();
    m_scrollTargets.setNewlyInsertedKey(std::nullopt);
    m_activeMemo.setValue(std::nullopt);
    m_batch.exit();
    // Both flags are cleared before the signal, so listeners get one change and never see one mode
    // ended and the other still on.
    if (m_browseMode || m_focusWritingMode) {
        m_browseMode = false;
        m_focusWritingMode = false;
        Q_EMIT modeChanged();
    }
}

// The early return ends the round trip with the composer: modeChanged makes the binding set the
// model, whose own signal may lead back here with the same value.
void DayFeedController::setFocusWritingMode(bool on)
{
    if (m_focusWritingMode == on)
        return;
    m_focusWritingMode = on;
    Q_EMIT modeChanged();
}

void DayFeedController::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    Q_EMIT modeChanged();
}

// Browse mode and focus writing exclude each other, so entering the first ends the second. Batch
// selection lives within browse mode and ends with it.
void DayFeedController::toggleBrowseMode()
{
    m_browseMode = !m_browseMode;
    if (m_browseMode)
        m_focusWritingMode = false;
    else
        m_batch.exit();
    Q_EMIT modeChanged();
    // Asked for after modeChanged, because the composer's binding gives focus to a visible view
    // only, and directly connected listeners have by now reacted to the new mode.
    if (!m_browseMode)
        Q_EMIT focusComposerRequested();
}

void DayFeedController::toggleBatchSelecting()
{
    if (m_batch.isSelecting())
        m_batch.exit();
    else
        m_batch.begin();
}

int DayFeedController::rowCount() const
{
    return int(m_rows.size());
}

// The row must lie within 0 and rowCount() - 1. The reference points into m_rows and is good until
// the next takeRows, so copy what has to last longer.
const MemoEntry &DayFeedController::entry(int row) const
{
    return m_rows.at(row);
}

QString DayFeedController::rowKey(int row) const
{
    const MemoEntry &memo = entry(row);
    return MemoRowKey::make(memo.date, memo.memo->seqNumber);
}

bool DayFeedController::showsHeader(int row) const
{
    return DayFeedRows::showsHeader(m_rows, row);
}

QString DayFeedController::headerTitle(const QDate &day) const
{
    return DayFeedRows::headerTitle(day, today());
}

// Gathers what one card needs at the moment it is built. Later changes of settings, tag colours or
// callbacks reach cards through another content pass, not through these inputs.
MemoCardInputs DayFeedController::cardInputs(int row) const
{
    const MemoEntry &memo = entry(row);
    const DisplayConfig display = m_setup.displayConfig ? m_setup.displayConfig() : DisplayConfig::defaultConfig();
    MemoCardInputs inputs;
    inputs.memo = memo.memo;
    inputs.attachmentManager = &model().attachmentManager();
    inputs.date = memo.date;
    if (m_setup.tagConfig)
        inputs.tagColors = m_setup.tagConfig->config().colors;
    // Numbered against the whole timeline, not the pages shown, with the count taken in the same
    // pass as the rows.
    inputs.seriesNumber = DayFeedRows::seriesNumber(row, m_timelineCount, display.seriesNumberAscending);
    inputs.callbacks = callbacksFor(memo);
    const AIConfig &ai = model().aiConfig();
    // With the feature off or the service not configured, the card gets no AI settings at all.
    if (ai.features.beautify && ai.isConfigured())
        inputs.aiConfig = ai;
    if (model().ttsConfig().isConfigured())
        inputs.ttsConfig = model().ttsConfig();
    inputs.displayConfig = display;
    inputs.searchQuery = searchQuery();
    inputs.searchSnippet = model().searchSnippet(memo.date, memo.memo->seqNumber);
    // The card gets pointers to the controller's own members, hence the casts in a const method.
    // Whoever holds these inputs must not use them after the controller is gone.
    inputs.activeMemo = const_cast<ActiveMemoBinding *>(&m_activeMemo);
    inputs.scrollActivity = const_cast<ScrollActivityTracker *>(&m_scrollActivity);
    return inputs;
}

MemoCardCallbacks DayFeedController::callbacksFor(const MemoEntry &entry) const
{
    // The row's memo and day as they were when the row was built.
    const Memo memo = entry.memo;
    const QDate day = entry.date;
    DayViewModel *model = m_setup.model;
    MemoCardCallbacks callbacks;
    // A change the card made from its memo is checked against that memo: a card still
    // showing the memo as it was before a restore writes nothing over the restored one.
    callbacks.onUpdate = [model, memo, day](const Memo &changed) { model->updateMemo(changed, day, memo); };
    // Unlike onUpdate, the card supplies the baseline here, so the save is checked against the
    // memo its editing started from and not the one the row was built with.
    callbacks.onSave = [model, day](const Memo &changed, const Memo &baseline) {
        return model->saveMemoAsync(changed, day, baseline);
    };
    callbacks.onDelete = [model, memo, day] { model->deleteMemo(memo, day); };
    callbacks.onImportAttachment = [model, memo, day](const QString &path) {
        model->importAttachmentToMemo(path, memo, day);
    };
    if (m_setup.offersHistory) {
        QPointer<DayFeedController> self(const_cast<DayFeedController *>(this));
        callbacks.onShowHistory = [self, memo, day] {
            if (self)
                Q_EMIT self->versionHistoryRequested(memo, day);
        };
    }
    callbacks.onTogglePin = [model, memo, day] { model->togglePin(memo, day); };
    callbacks.onToggleLock = [model, memo, day] { model->toggleLockOnTop(memo, day); };
    // Without an installed handler the callback stays empty. setEditInInput schedules a pass so
    // that cards follow when one arrives.
    if (m_editInInput) {
        callbacks.onEditInInput = [edit = m_editInInput, day](const Memo &changed) { return edit(changed, day); };
    }
    callbacks.onError = [model](const QString &message) { model->reportError(message); };
    callbacks.onChangeDate = [model, memo, day](const QDate &to) { model->moveMemo(memo, day, to); };
    callbacks.onTagClick = [model](const QString &tag) {
        model->loadMemosWithTag(tag);
        NotificationCenter::shared().post(NotificationNames::selectSidebarTag, tag);
    };
    return callbacks;
}

std::optional<QString> DayFeedController::searchQuery() const
{
    return model().activeSearchQuery();
}

QString DayFeedController::searchSummaryTitle() const
{
    return QStringLiteral("搜索「") + searchQuery().value_or(QString()) + QStringLiteral("」");
}

QString DayFeedController::searchCountText() const
{
    return QStringLiteral("%1 条").arg(model().searchResultCount());
}

void DayFeedController::jumpToTop()
{
    if (rowCount() > 0)
        Q_EMIT scrollToRowRequested(0, FeedScrollTargets::Alignment::top, FeedScrollTargets::Motion::jumpToTop);
}

// Loads the remaining pages first and scrolls after a delay. The last row is worked out when the
// timer fires: if 50 rows were shown and 300 are there by then, row 299 is asked for, not 49.
void DayFeedController::jumpToBottom()
{
    model().loadAllDisplayMemos();
    QPointer<DayFeedController> self(this);
    m_setup.scheduler(this, jumpToBottomDelay, [self] {
        // The last row as displayed: pinned memos shown first may end the timeline.
        if (self && self->rowCount() > 0)
            Q_EMIT self->scrollToRowRequested(self->rowCount() - 1, FeedScrollTargets::Alignment::bottom,
                                              FeedScrollTargets::Motion::jumpToBottom);
    });
}

DayFeedController::Footer DayFeedController::footer() const
{
    // Loading comes first, so no control for more memos is offered while the timeline is still on
    // its way.
    if (model().isLoadingTimeline())
        return Footer::loading;
    if (model().canLoadMoreDisplayMemos())
        return Footer::more;
    return Footer::none;
}

void DayFeedController::loadMore()
{
    // Not inside the layout pass that found the control in view.
    QPointer<DayFeedController> self(this);
    m_setup.scheduler(this, std::chrono::milliseconds(0), [self] {
        if (self)
            self->model().loadMoreDisplayMemos();
    });
}

// The selection holds row keys, not row numbers, since numbers shift when rows are spliced in or
// out. Counting, selecting all and collecting pass m_rowIndex to bring keys and rows together.
void DayFeedController::toggleSelection(const QString &rowKey)
{
    m_batch.toggle(rowKey);
}

int DayFeedController::selectedCount() const
{
    return m_batch.displayedCount(m_rowIndex);
}

QString DayFeedController::selectedCountText() const
{
    return QStringLiteral("已选 %1 条").arg(selectedCount());
}

bool DayFeedController::isAllSelected() const
{
    return m_batch.isAllSelected(m_rowIndex);
}

void DayFeedController::toggleSelectAll()
{
    m_batch.toggleSelectAll(m_rowIndex);
}

QList<MemoEntry> DayFeedController::collectSelectedMemos() const
{
    return m_batch.collect(m_rows, m_rowIndex);
}

QString DayFeedController::deleteQuestion() const
{
    return QStringLiteral("删除选中的 %1 条记录？（进入回收站，可撤销）").arg(selectedCount());
}

// The memos are copied out before the model is touched and go to it in one call. With nothing to
// delete it returns early and selecting goes on.
void DayFeedController::deleteSelectedMemos()
{
    const QList<MemoEntry> selected = collectSelectedMemos();
    if (selected.isEmpty())
        return;
    QList<TrashManager::DatedMemo> items;
    items.reserve(selected.size());
    for (const MemoEntry &memo : selected)
        items.append({memo.date, memo.memo});
    model().deleteMemos(items);
    m_batch.exit();
}

// Runs in three steps: the chooser's answer, the page written on an executor, and the outcome
// reported back through the model. The controller may go away between them, so the first and last
// step check the guarded pointer.
void DayFeedController::exportSelectedMemos(QWidget *window, SaveFileChooser &chooser)
{
    if (!offersExport())
        return;
    // The selection is taken before the dialog opens; what changes in the feed while it is open
    // does not alter the export.
    const QList<MemoEntry> memos = BatchExport::pageOrder(collectSelectedMemos());
    if (memos.isEmpty())
        return;
    // Read once, so the proposed name and the page carry the same time however long the dialog
    // stays open.
    const QDateTime now = m_setup.now();
    SaveFileRequest request;
    request.title = QStringLiteral("导出");
    request.nameFilter = QStringLiteral("HTML (*.html)");
    request.proposedName = BatchExport::proposedName(now);
    request.defaultSuffix = QStringLiteral("html");
    QPointer<DayFeedController> self(this);
    chooser.choose(window, request, [self, memos, now](std::optional<SaveTarget> chosen) {
        if (!self || !chosen || chosen->path().isEmpty())
            return;
        WorkExecutor &executor =
            self->m_setup.exportExecutor ? *self->m_setup.exportExecutor : Background::sharedExecutor();
        // The writer, attachment manager and path are copied out here, so the work on the executor
        // touches neither the controller nor the model.
        const auto writer = self->m_setup.htmlWriter;
        const AttachmentManager attachments = self->model().attachmentManager();
        const QString target = chosen->path();
        Background::runThen(
            executor, self.data(),
            [writer, memos, attachments, now, target]() -> std::optional<QString> {
                // Turns whatever is thrown into a failure text, so it reaches the user the same
                // way as a failure writePage returns. An empty result means the page was written.
                try {
                    return BatchExport::writePage(target, writer, memos, attachments, now);
                } catch (...) {
                    return ZaveloError::describe(std::current_exception());
                }
            },
            [self, count = memos.size(), chosen = *chosen](const std::optional<QString> &failure) {
                if (!self)
                    return;
                // A failure keeps the selection, so the export can be tried again without choosing
                // the memos anew; a success ends selecting below.
                if (failure) {
                    self->model().setLastError(BatchExport::failureText(*failure));
                    return;
                }
                chosen.saved();
                self->model().setLastSuccess(BatchExport::successText(count, chosen.path()));
                self->m_batch.exit();
            });
    });
}

bool DayFeedController::showsEmptyState() const
{
    // The loaded list alone decides, a load on its way or not: before the first timeline is
    // in the journal holds nothing yet, and the memos take the empty state's place as they
    // arrive.
    return model().allMemos().isEmpty();
}

void DayFeedController::versionRestored(const QDate &day)
{
    model().loadDay(day);
    model().loadAllMemos();
}

// Callbacks are copied into the card inputs, so cards already built learn of the new handler
// through the scheduled pass.
void DayFeedController::setEditInInput(EditInInput editInInput)
{
    m_editInInput = std::move(editInInput);
    scheduleContentChanged();
}

void DayFeedController::displayConfigChanged()
{
    scheduleContentChanged();
}

// One scroll can wait at a time, and each call replaces or clears the one before. While a load or
// a content pass is due, a row already present is scrolled to now and again afterwards, as its
// number may change. With nothing due and no such row, the search goes on beyond the pages shown.
void DayFeedController::scrollToKey(const QString &rowKey, FeedScrollTargets::Alignment alignment)
{
    // A memo just written or a day just chosen arrives with the timeline being loaded: the
    // row is looked for again once it is in.
    if (model().isLoadingTimeline() || m_contentChangePending)
        m_pendingScroll = PendingScroll{rowKey, alignment};
    else
        m_pendingScroll.reset();
    const int row = m_rowIndex.rowOfKey(rowKey);
    if (row >= 0)
        Q_EMIT scrollToRowRequested(row, alignment, FeedScrollTargets::Motion::glide);
    else if (!m_pendingScroll)
        pageOnToKey(rowKey, alignment);
}

// Runs at the end of each content pass, when the index matches the new rows. While the timeline is
// still loading the request is kept for a later pass.
void DayFeedController::scrollToPendingKey()
{
    if (!m_pendingScroll || model().isLoadingTimeline())
        return;
    // Emptied before the search, because pageOnToKey may put the same request back for the pass
    // that brings more rows.
    const PendingScroll pending = *std::exchange(m_pendingScroll, std::nullopt);
    const int row = m_rowIndex.rowOfKey(pending.rowKey);
    if (row >= 0)
        Q_EMIT scrollToRowRequested(row, pending.alignment, FeedScrollTargets::Motion::glide);
    else
        pageOnToKey(pending.rowKey, pending.alignment);
}

// A key that gives no place, or a memo the model cannot show, ends the request quietly. For
// example, a key at row 400 with 100 rows shown is stored once the model agrees to show that far,
// and the next content pass finds its row and scrolls.
void DayFeedController::pageOnToKey(const QString &rowKey, FeedScrollTargets::Alignment alignment)
{
    // A memo of the timeline beyond the pages shown: once they show it, its row is scrolled
    // to, however far down it lies.
    const auto place = DayFeedRows::placeOfKey(rowKey);
    if (place && model().showDisplayMemosThrough(place->first, place->second))
        m_pendingScroll = PendingScroll{rowKey, alignment};
}
