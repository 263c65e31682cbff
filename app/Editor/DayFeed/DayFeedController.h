#pragma once

#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Models/DisplayConfig.h"
#include "Core/ScrollActivityTracker.h"
#include "Editor/Card/ActiveMemoBinding.h"
#include "Editor/Card/MemoCardInputs.h"
#include "Editor/DayFeed/BatchSelection.h"
#include "Editor/DayFeed/DayFeedSeams.h"
#include "Editor/DayFeed/FeedRowIndex.h"
#include "Editor/DayFeed/FeedScrollTargets.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class DayViewModel;
class SaveFileChooser;
class TagConfigStore;
class QWidget;

// The day feed without its widgets: which rows it shows and what each row carries (day
// header, number, card inputs and actions), the search summary, paging, browse mode,
// batch selection with its delete and export, the rows to scroll to and the empty state.
// The widgets draw it and forward clicks; tests drive it without a window.
//
// Changes of the view model reach the rows and the widgets together through
// contentChanged(), once per burst, after the call that made them has returned; until then
// the rows are those the widgets show. Main thread only.
class DayFeedController : public QObject {
    Q_OBJECT
public:
    enum class Footer { none, loading, more };
    Q_ENUM(Footer)

    static constexpr int jumpButtonsMinimumRows = 6;
    static constexpr std::chrono::milliseconds jumpToBottomDelay{100};

    struct Setup {
        // Outlives the controller.
        DayViewModel *model = nullptr;
        // The tag colours handed to the cards; none gives no colours.
        QPointer<TagConfigStore> tagConfig;
        // The display settings as they are now; none gives the defaults.
        std::function<DisplayConfig()> displayConfig;
        // Cards offer their version history only when the feed can show it.
        bool offersHistory = false;
        // Without it the selection cannot be exported.
        DayFeedSeams::HtmlPageWriter htmlWriter;
        TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler();
        std::function<QDateTime()> now = &QDateTime::currentDateTime;
        // Where the export writes; the process's worker pool when none.
        std::shared_ptr<WorkExecutor> exportExecutor;
    };

    explicit DayFeedController(Setup setup, QObject *parent = nullptr);

    DayViewModel &model() const { return *m_setup.model; }
    BatchSelection &batch() { return m_batch; }
    const BatchSelection &batch() const { return m_batch; }
    FeedScrollTargets &scrollTargets() { return m_scrollTargets; }
    ActiveMemoBinding &activeMemo() { return m_activeMemo; }
    ScrollActivityTracker &scrollActivity() { return m_scrollActivity; }
    const FeedRowIndex &rowIndex() const { return m_rowIndex; }

    // Lifecycle of the feed widget: the first showing loads all memos, and the first after
    // the window's column showed another page.
    void feedShown();
    void feedHidden();
    bool didInitialFeedLoad() const { return m_didInitialFeedLoad; }
    // The window's column shows another page: the feed comes back as a new one starts, in
    // neither browse mode nor focus writing, without a selection or a row to scroll to, seen
    // from the top.
    void leftForAnotherPage();

    bool isBrowseMode() const { return m_browseMode; }
    bool isFocusWritingMode() const { return m_focusWritingMode; }
    void setFocusWritingMode(bool on);
    bool isSubmitting() const { return m_submitting; }
    // While a memo is being submitted the whole feed is inert.
    void setSubmitting(bool submitting);
    // The first header's browse button: browsing hides the composer; leaving it ends batch
    // selection and gives the composer the focus back.
    void toggleBrowseMode();
    // The first header's batch button.
    void toggleBatchSelecting();

    // The last content change began another timeline (a day, a tag, a filter, a search, all
    // memos after another): the feed shows it from its top. A reload of the same timeline
    // keeps the feed where it is.
    bool startsNewTimeline() const { return m_startsNewTimeline; }
    // How the rows changed at the last content change, when they changed in place (a memo
    // written, edited or gone, a page more): the rows the widgets must look at again; none
    // when the rows changed as a whole.
    const std::optional<ListSplices> &rowSplices() const { return m_rowSplices; }

    // Rows, in display order.
    int rowCount() const;
    const MemoEntry &entry(int row) const;
    QString rowKey(int row) const;
    bool showsHeader(int row) const;
    QDate today() const { return m_setup.now().date(); }
    QString headerTitle(const QDate &day) const;
    MemoCardInputs cardInputs(int row) const;

    // The summary above search results.
    std::optional<QString> searchQuery() const;
    QString searchSummaryTitle() const;
    QString searchCountText() const;

    bool showsJumpButtons() const { return rowCount() >= jumpButtonsMinimumRows; }
    void jumpToTop();
    // Shows every memo of the timeline, then brings the last displayed row to the bottom.
    void jumpToBottom();
    Footer footer() const;
    // The load-more control: pressed, or scrolled into view.
    void loadMore();

    // Batch selection over the displayed rows.
    void toggleSelection(const QString &rowKey);
    int selectedCount() const;
    QString selectedCountText() const;
    bool isAllSelected() const;
    void toggleSelectAll();
    QList<MemoEntry> collectSelectedMemos() const;
    // The question the delete button asks before deleteSelectedMemos().
    QString deleteQuestion() const;
    // One move of the displayed selected memos to the trash, then batch selection ends.
    void deleteSelectedMemos();
    bool offersExport() const { return bool(m_setup.htmlWriter); }
    // Asks `chooser` where to write the page of the selected memos (newest day first) and
    // writes it on a worker thread; success ends batch selection, failure keeps it.
    void exportSelectedMemos(QWidget *window, SaveFileChooser &chooser);

    // The empty state replaces the feed while the loaded timeline holds no memo.
    bool showsEmptyState() const;
    bool isSearchEmptyState() const { return searchQuery().has_value(); }

    // The version sheet restored a memo of `day`: the feed ends on all memos.
    void versionRestored(const QDate &day);

    // The composer's edit of an existing memo: whether it took the memo. Cards offer
    // editing in the composer only once this is set.
    using EditInInput = std::function<bool(const Memo &memo, const QDate &day)>;
    void setEditInInput(EditInInput editInInput);
    // The display settings changed: the cards are built anew.
    void displayConfigChanged();

Q_SIGNALS:
    // Rows, numbers, summary, footer or empty state changed.
    void contentChanged();
    // Browse, focus writing or submitting changed.
    void modeChanged();
    void batchChanged();
    void scrollToRowRequested(int row, FeedScrollTargets::Alignment alignment, FeedScrollTargets::Motion motion);
    void focusComposerRequested();
    void versionHistoryRequested(const Memo &memo, const QDate &day);

private:
    void scheduleContentChanged();
    // Keeps how the view model's display list changed until the rows are taken.
    void displayMemosChanged();
    // Takes the view model's display list as the rows.
    void takeRows();
    void scrollToKey(const QString &rowKey, FeedScrollTargets::Alignment alignment);
    // A row asked for while its timeline was still loading, shown once the timeline is in.
    void scrollToPendingKey();
    // Shows the pages down to that memo when the timeline holds it beyond them, and keeps
    // the scroll to it for when its row is in.
    void pageOnToKey(const QString &rowKey, FeedScrollTargets::Alignment alignment);
    MemoCardCallbacks callbacksFor(const MemoEntry &entry) const;

    Setup m_setup;
    EditInInput m_editInInput;
    BatchSelection m_batch;
    FeedScrollTargets m_scrollTargets;
    ActiveMemoBinding m_activeMemo;
    ScrollActivityTracker m_scrollActivity;
    QList<MemoEntry> m_rows;
    qsizetype m_timelineCount = 0;
    FeedRowIndex m_rowIndex;
    // The display list's changes since the rows were last taken; none once it changed whole.
    std::optional<ListSplices> m_pendingSplices;
    std::optional<ListSplices> m_rowSplices;
    bool m_didInitialFeedLoad = false;
    bool m_browseMode = false;
    bool m_focusWritingMode = false;
    bool m_submitting = false;
    bool m_contentChangePending = false;

    // What names a timeline; the rows of one timeline may change without it changing.
    struct TimelineIdentity {
        int mode = -1;
        QDate day;
        std::optional<QString> tag;
        std::optional<QString> searchQuery;
        bool operator==(const TimelineIdentity &) const = default;
    };
    TimelineIdentity m_timeline;
    bool m_startsNewTimeline = true;
    struct PendingScroll {
        QString rowKey;
        FeedScrollTargets::Alignment alignment;
    };
    std::optional<PendingScroll> m_pendingScroll;
};
