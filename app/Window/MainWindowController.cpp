/*
 * Decides what the main window shows and when its data is reloaded. Navigation first sets the
 * flags behind detail(), then asks the view model to load, and views follow through the change
 * signals. Saves, window activation and external writes lead to refreshes of the date index and,
 * for the last two, a disk check, whose continuations run on this object's thread and are dropped
 * if it is destroyed. The view model and the refresh functions are optional, and each path copes
 * without them.
 */
#include "Window/MainWindowController.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/MemoRowKey.h"


// The check runs on a background thread, so the index must live until it has finished;
// MainWindow's destructor waits for that.
std::function<QFuture<bool>()> MainWindowController::diskCheck(SearchIndex *index)
{
    return [index] { return Background::run([index] { return index->rebuildIfDiskChanged(); }); };
}

MainWindowController::MainWindowController(Services services, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_delayedRefresh(refreshDelay, m_services.scheduler),
      m_undoToastExpiry(undoToastLifetime, m_services.scheduler)
{
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(NotificationNames::showSpotlight, this, [this](const Notification &) { toggleSpotlight(); });
    center.observe(NotificationNames::externalMemoWritten, this,
                   [this](const Notification &) { externalMemoWritten(); });
    if (m_services.viewModel) {
        connect(m_services.viewModel, &WindowViewModel::pendingUndoDeleteChanged, this,
                &MainWindowController::pendingUndoDeleteChanged);
        // Picks up a deletion that was already pending before the signal was connected.
        pendingUndoDeleteChanged();
    }
}

// The first raised flag in this order wins. The day feed has no flag: it is what remains when all
// four are down.
MainWindowController::Detail MainWindowController::detail() const
{
    if (m_showFeishuLog)
        return Detail::feishuLog;
    if (m_showTrash)
        return Detail::trash;
    if (m_showOverview)
        return Detail::overview;
    if (m_showDedaoLibrary)
        return Detail::dedaoLibrary;
    return Detail::dayFeed;
}

bool MainWindowController::isShown(Detail which) const
{
    switch (which) {
    case Detail::feishuLog:
        return m_showFeishuLog;
    case Detail::trash:
        return m_showTrash;
    case Detail::overview:
        return m_showOverview;
    case Detail::dedaoLibrary:
        return m_showDedaoLibrary;
    case Detail::dayFeed:
        return detail() == Detail::dayFeed;
    }
    return false;
}

// An empty optional keeps that flag as it is. All flags are set before the signal, so listeners
// see no state in between, and it is emitted only if the visible view changes. With the bot log
// up, for example, selectMemoInOverview() leaves detail() at feishuLog and emits nothing.
void MainWindowController::setFlags(std::optional<bool> feishuLog, bool trash, bool overview,
                                    std::optional<bool> dedaoLibrary)
{
    const Detail before = detail();
    m_showFeishuLog = feishuLog.value_or(m_showFeishuLog);
    m_showTrash = trash;
    m_showOverview = overview;
    m_showDedaoLibrary = dedaoLibrary.value_or(m_showDedaoLibrary);
    if (detail() != before)
        Q_EMIT detailChanged(detail());
}

// Raises one flag and lowers the others; dayFeed matches none of the comparisons and so lowers all
// four.
void MainWindowController::openDetail(Detail which)
{
    setFlags(which == Detail::feishuLog, which == Detail::trash, which == Detail::overview,
             which == Detail::dedaoLibrary);
}

void MainWindowController::selectDate(const QDate &day)
{
    openDetail(Detail::dayFeed);
    if (m_services.viewModel)
        m_services.viewModel->loadDay(day);
}

void MainWindowController::clickTag(const QString &tag)
{
    openDetail(Detail::dayFeed);
    if (m_services.viewModel)
        m_services.viewModel->loadMemosWithTag(tag);
}

void MainWindowController::selectMemoInOverview(const QDate &day, int seqNumber)
{
    // The bot log and the notes library keep their flags: only the overview and the trash
    // give way to the feed.
    setFlags(std::nullopt, false, false, std::nullopt);
    showMemoOnItsDay(day, seqNumber);
}

void MainWindowController::showMemoOnItsDay(const QDate &day, int seqNumber)
{
    // setTargetMemoKey() ignores an equal key, so picking the same memo twice would not bring the
    // feed to it again. Clearing first makes the second pick go from the key to none and back to
    // the key, with two signals.
    setTargetMemoKey(std::nullopt);
    if (m_services.viewModel)
        m_services.viewModel->loadDay(day);
    setTargetMemoKey(MemoRowKey::make(day, seqNumber));
}

void MainWindowController::setTargetMemoKey(std::optional<QString> key)
{
    if (key == m_targetMemoKey)
        return;
    m_targetMemoKey = std::move(key);
    Q_EMIT targetMemoKeyChanged();
}

void MainWindowController::toggleSpotlight()
{
    setSpotlightShown(!m_spotlightShown);
}

void MainWindowController::closeSpotlight()
{
    setSpotlightShown(false);
}

void MainWindowController::setSpotlightShown(bool shown)
{
    // Closing a palette that is already closed posts no notification and emits no signal.
    if (shown == m_spotlightShown)
        return;
    m_spotlightShown = shown;
    NotificationCenter::shared().post(NotificationNames::spotlightVisibilityChanged, {},
                                      {{QStringLiteral("visible"), shown}});
    Q_EMIT spotlightShownChanged(shown);
}

void MainWindowController::pickSearchResult(const SearchIndex::SearchResult &hit)
{
    // Lowers the library's flag too, unlike a pick in the overview; the bot log stays on screen if
    // it is up.
    setFlags(std::nullopt, false, false, false);
    // The hit's day, with the feed brought to the memo itself.
    showMemoOnItsDay(hit.date, hit.seqNumber);
    closeSpotlight();
}

void MainWindowController::jumpToTag(const QString &tag)
{
    setFlags(std::nullopt, false, false, false);
    if (m_services.viewModel)
        m_services.viewModel->loadMemosWithTag(tag);
    closeSpotlight();
}

// Runs `next` at once when there is no date index, otherwise after the refresh has ended, so
// callers must not count on either timing.
void MainWindowController::refreshDateIndexThen(std::function<void()> next)
{
    if (!m_services.refreshDateIndex) {
        next();
        return;
    }
    m_services.refreshDateIndex().then(this, [next = std::move(next)] { next(); });
}

// Without a disk check, or when the disk is unchanged, `onChanged` does not run.
void MainWindowController::checkDiskThen(std::function<void()> onChanged)
{
    if (!m_services.checkDiskForChanges)
        return;
    m_services.checkDiskForChanges().then(this, [onChanged = std::move(onChanged)](bool changed) {
        if (changed)
            onChanged();
    });
}

void MainWindowController::windowShown()
{
    // Saves that complete before the first refresh has ended find no hook yet.
    refreshDateIndexThen([this, self = QPointer<MainWindowController>(this)] {
        if (!m_services.viewModel)
            return;
        // The view model keeps this hook and may outlive the controller, hence the guarded pointer
        // instead of a plain `this`.
        m_services.viewModel->setOnSavedSuccessfully([self] {
            if (self)
                self->memoFilesSaved();
        });
    });
}

void MainWindowController::memoFilesSaved()
{
    // One refresh per burst of saves, refreshDelay after the last of them.
    m_delayedRefresh.restart([this] {
        refreshDateIndexThen([this] {
            // Counted up only after the date index refresh. Three saves, each less than
            // refreshDelay after the one before, raise it by one.
            ++m_refreshTrigger;
            Q_EMIT refreshTriggerChanged(m_refreshTrigger);
        });
    });
}

// The timeline is reloaded at once without waiting for the disk check, and a second time, as an
// external write, only if the check finds a change.
void MainWindowController::windowActivated()
{
    if (m_services.viewModel)
        m_services.viewModel->refreshCurrentTimeline(false);
    refreshDateIndexThen([] {});
    checkDiskThen([this] {
        if (m_services.viewModel)
            m_services.viewModel->refreshCurrentTimeline(true);
        NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
    });
}

void MainWindowController::externalMemoWritten()
{
    if (m_services.viewModel)
        m_services.viewModel->refreshCurrentTimeline(true);
    refreshDateIndexThen([] {});
    // The reload above read the index before the check could drop its copies of the new
    // files, so a changed disk reloads the timeline once more, now from the files.
    checkDiskThen([this] {
        if (m_services.viewModel)
            m_services.viewModel->refreshCurrentTimeline(true);
        NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
    });
}

void MainWindowController::pendingUndoDeleteChanged()
{
    const auto pending = m_services.viewModel ? m_services.viewModel->pendingUndoDelete() : std::nullopt;
    if (pending == m_undoToast)
        return;
    // The id decides whether the toast gets a fresh lifetime. Going from id A to id B restarts the
    // timer; a change that keeps id A updates the toast but lets the running timer go on.
    const bool newDeletion = !pending || !m_undoToast || pending->id != m_undoToast->id;
    m_undoToast = pending;
    if (!pending) {
        m_undoToastExpiry.cancel();
    } else if (newDeletion) {
        // Expiry clears the deletion in the view model and leaves m_undoToast alone; the toast
        // goes down when the change signal comes back to this method with nothing pending.
        m_undoToastExpiry.restart([this] {
            if (m_services.viewModel)
                m_services.viewModel->clearPendingUndoDelete();
        });
    }
    Q_EMIT undoToastChanged();
}

// The toast and its timer are not touched here either: they follow the view model's change signal.
void MainWindowController::undo()
{
    if (m_services.viewModel)
        m_services.viewModel->undoDelete();
}
