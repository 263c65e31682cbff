#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Window/DelayedAction.h"
#include "Window/WindowViewModel.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

// The logic of the window content: which detail view shows beside the sidebar, whether the
// search palette is open, the undo-delete toast and its expiry, and keeping the timeline,
// the list of days with memos and the sidebar's tags current after the application's own
// saves, after the window becomes active again and after memos are written by others.
//
// It lives as long as the window content (a change of colour theme builds a new one) and
// runs on the main thread; only the disk check runs elsewhere.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    // The detail views, in the order the flags are looked at; the day feed when none is set.
    enum class Detail { feishuLog, trash, overview, dedaoLibrary, dayFeed };
    Q_ENUM(Detail)

    struct Services {
        // None until the day view model exists; the calls into it are then skipped.
        QPointer<WindowViewModel> viewModel;
        // Re-lists the days that hold memos; none until the date index exists.
        std::function<QFuture<void>()> refreshDateIndex;
        // SearchIndex::rebuildIfDiskChanged(), off the main thread (diskCheck()).
        std::function<QFuture<bool>()> checkDiskForChanges;
        TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler();
    };

    static constexpr std::chrono::milliseconds refreshDelay{900};
    static constexpr std::chrono::milliseconds undoToastLifetime{10000};

    // The disk check of `index` on the thread pool; the index must outlive its futures.
    static std::function<QFuture<bool>()> diskCheck(SearchIndex *index);

    explicit MainWindowController(Services services, QObject *parent = nullptr);

    Detail detail() const;
    bool isShown(Detail detail) const;
    // The sidebar's entries: the chosen view and none of the other three; dayFeed clears all.
    void openDetail(Detail detail);
    // A day chosen in the sidebar: the feed, on that day.
    void selectDate(const QDate &day);
    // A tag clicked in the sidebar: the feed, on that tag's timeline.
    void clickTag(const QString &tag);
    // A memo chosen in the month overview: closes the overview and the trash, loads its day
    // and asks the feed to bring the memo into view.
    void selectMemoInOverview(const QDate &day, int seqNumber);
    std::optional<QString> targetMemoKey() const { return m_targetMemoKey; }

    bool isSpotlightShown() const { return m_spotlightShown; }
    // Ctrl+K and the showSpotlight notification of the title-bar button.
    void toggleSpotlight();
    void closeSpotlight();
    // A memo row chosen in the palette: the feed, on the hit's day, brought to the memo.
    void pickSearchResult(const SearchIndex::SearchResult &hit);
    // A tag row chosen in the palette: the feed, on that tag's timeline.
    void jumpToTag(const QString &tag);

    // Raised once per settled burst of saves; the sidebar reloads its tags on every change.
    int refreshTrigger() const { return m_refreshTrigger; }
    // The content's first display: refreshes the date index, then starts listening to saves.
    void windowShown();
    // The window became active again.
    void windowActivated();
    // Memos were written by the directory watcher's or the bot bridge's writers.
    void externalMemoWritten();
    // The view model's hook after each successful change of memo files.
    void memoFilesSaved();

    std::optional<WindowViewModel::PendingUndoDelete> undoToast() const { return m_undoToast; }
    void undo();

Q_SIGNALS:
    void detailChanged(MainWindowController::Detail detail);
    void spotlightShownChanged(bool shown);
    void targetMemoKeyChanged();
    void refreshTriggerChanged(int trigger);
    void undoToastChanged();

private:
    void setFlags(std::optional<bool> feishuLog, bool trash, bool overview, std::optional<bool> dedaoLibrary);
    void setSpotlightShown(bool shown);
    void setTargetMemoKey(std::optional<QString> key);
    // Loads the memo's day and asks the feed to bring the memo into view.
    void showMemoOnItsDay(const QDate &day, int seqNumber);
    void refreshDateIndexThen(std::function<void()> next);
    void checkDiskThen(std::function<void()> onChanged);
    void pendingUndoDeleteChanged();

    Services m_services;
    bool m_showFeishuLog = false;
    bool m_showTrash = false;
    bool m_showOverview = false;
    bool m_showDedaoLibrary = false;
    bool m_spotlightShown = false;
    std::optional<QString> m_targetMemoKey;
    int m_refreshTrigger = 0;
    DelayedAction m_delayedRefresh;
    std::optional<WindowViewModel::PendingUndoDelete> m_undoToast;
    DelayedAction m_undoToastExpiry;
};
