/*
 * Runs bulk actions one after another: each request becomes a job in a queue, and its caller gets
 * a future at once. A job for an import, the clean-up or the sync runs the backup, then its own
 * work, then refreshes the views where needed and settles its ticket, which starts the next job.
 * Failures in those four come back as text, whereas the two undos take no backup here and pass an
 * exception on. A ticket left unsettled would hold up everything queued behind it. The queue and
 * the running flag have no lock, so they belong to this object's thread.
 */
#include "Shell/GuardedImportActions.h"

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Network/HttpSession.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DayStore.h"
#include "Shell/GuardedImportTexts.h"
#include "Import/Dedao/DedaoNoteListClient.h"
#include "Import/Dedao/DedaoSyncService.h"
#include "Import/FlomoImporter.h"
#include "Import/NotesImporter.h"
#include "Import/NotesSyncFolder.h"

#include <QPointer>
#include <QPromise>

namespace {
// The transfer limit of a page request.
constexpr std::chrono::milliseconds GuardedImportActionsTransferLimit{60'000};
} // namespace

// One action's place on the lane: settling it frees the lane for the next action.
template <typename T>
struct GuardedImportActions::Ticket {
    // Becomes null when the object is destroyed, so a late result still settles the promise but no
    // longer calls into the lane.
    QPointer<GuardedImportActions> lane;
    QPromise<T> promise;
    // Set by the first finish() or fail(). Later calls return early, since a second one would free
    // the lane while the next action is already running.
    bool settled = false;

    void finish(T value)
    {
        if (settled)
            return;
        settled = true;
        promise.addResult(std::move(value));
        promise.finish();
        // Code attached to the future may run inside promise.finish() and even destroy the lane,
        // hence the check comes after it. The lane still counts as running at that moment, so an
        // action asked for there is queued and gets its turn through laneFinished().
        if (lane)
            lane->laneFinished();
    }
    // Gives the caller the exception itself where finish() gives a value; the lane is freed either
    // way.
    void fail(std::exception_ptr error)
    {
        if (settled)
            return;
        settled = true;
        promise.setException(error);
        promise.finish();
        if (lane)
            lane->laneFinished();
    }
};

// The initializers read m_services, not the parameter, which has been moved from by then. The
// client is built on the session, so the session has to be declared before it: members are built
// in that order and destroyed in reverse.
GuardedImportActions::GuardedImportActions(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)),
      m_session(std::make_unique<HttpSession>(
          nullptr, HttpSession::Timeouts{GuardedImportActionsTransferLimit, GuardedImportActionsTransferLimit},
          m_services.scheduler)),
      m_dedaoClient(std::make_unique<DedaoNoteListClient>(*m_session, m_services.dedaoRoot, m_services.scheduler))
{
    // Later code dereferences the executor without a check, so a null one is replaced here, before
    // an action can start.
    if (!m_services.executor)
        m_services.executor = &Background::sharedExecutor();
    // The sync waits on the network and between pages: a quit ends those waits at once.
    // The imports and the clean-up stop at their own next check between items.
    connect(&ProcessStop::shared(), &ProcessStop::requested, this, [this] { m_cancellation.cancel(); });
}

// Actions still waiting are not started. Their tickets go with the queue, and a QPromise destroyed
// unfinished cancels its future, so callers are not left waiting.
GuardedImportActions::~GuardedImportActions()
{
    m_cancellation.cancel();
}

// Wraps `start` in a job that shares the ticket, and starts it at once when the lane is free. In
// that case `start` runs before the future is returned, so it must not block.
template <typename T>
QFuture<T> GuardedImportActions::enqueue(std::function<void(std::shared_ptr<Ticket<T>>)> start)
{
    auto ticket = std::make_shared<Ticket<T>>();
    ticket->lane = this;
    ticket->promise.start();
    QFuture<T> future = ticket->promise.future();
    m_waiting.push_back([ticket, start = std::move(start)] { start(ticket); });
    if (!m_running)
        startNext();
    return future;
}

void GuardedImportActions::startNext()
{
    if (m_waiting.empty())
        return;
    m_running = true;
    // The job leaves the queue before it runs, because it may settle its ticket or ask for another
    // action straight away; both touch the queue again. With m_running already true, such a new
    // action waits.
    std::function<void()> job = std::move(m_waiting.front());
    m_waiting.pop_front();
    job();
}

// With A running and B and C waiting, settling A clears the flag, takes B and leaves C in the
// queue. With none waiting, the flag stays false and the next enqueue() starts its job itself.
void GuardedImportActions::laneFinished()
{
    m_running = false;
    startNext();
}

// Runs the backup on the executor, then calls `next` once: with the failure text if the backup
// threw, or with nothing if it succeeded. The writing work has to start inside `next`, after a
// check for that text; started beside guard(), it could change memos before they are backed up.
void GuardedImportActions::guard(const QString &operation, std::function<void(std::optional<QString>)> next)
{
    Background::runThen(
        *m_services.executor, this, m_services.backup, [operation, next = std::move(next)](QFuture<void> done) {
            try {
                done.waitForFinished();
            } catch (...) {
                return next(
                    GuardedImportTexts::backupFailed(operation, ZaveloError::describe(std::current_exception())));
            }
            // Outside the try block, so an exception from the following step is not reported as a
            // failed backup.
            next(std::nullopt);
        });
}

// The date index comes first, and the rest waits for its future: search index, sidebar tags,
// timeline, then `next`. An action that settles its ticket in `next` therefore keeps the lane
// until the refresh is through.
void GuardedImportActions::refresh(bool notifySidebar, std::function<void()> next)
{
    auto rest = [this, notifySidebar, next = std::move(next)] {
        if (m_services.rebuildSearchIndex)
            m_services.rebuildSearchIndex();
        if (notifySidebar)
            NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
        if (m_services.refreshTimeline)
            m_services.refreshTimeline();
        if (next)
            next();
    };
    if (m_services.refreshDateIndex)
        m_services.refreshDateIndex().then(this, [rest] { rest(); });
    else
        rest();
}

QFuture<QString> GuardedImportActions::importFlomo(const QString &path)
{
    return enqueue<QString>([this, path](std::shared_ptr<Ticket<QString>> ticket) {
        guard(flomoOperation, [this, path, ticket](std::optional<QString> failure) {
            const QString failed = QStringLiteral("❌ 导入失败：");
            // Ends the action before the importer is created, so a failed backup leaves the memos
            // as they were.
            if (failure)
                return ticket->finish(failed + *failure);
            Background::runThen(
                *m_services.executor, this,
                [paths = m_services.paths, path] { return FlomoImporter(paths).importFromPath(path); },
                [this, ticket, failed](QFuture<FlomoImporter::Result> done) {
                    try {
                        // result() rethrows what the importer threw on the executor, which takes
                        // the failure to the catch below.
                        const FlomoImporter::Result result = done.result();
                        // Not waited for: the text does not depend on it.
                        refresh(true, {});
                        ticket->finish(GuardedImportTexts::flomoImported(result));
                    } catch (...) {
                        ticket->finish(failed + ZaveloError::describe(std::current_exception()));
                    }
                });
        });
    });
}

QFuture<QString> GuardedImportActions::importNotes(Progress onProgress)
{
    return enqueue<QString>([this, onProgress](std::shared_ptr<Ticket<QString>> ticket) {
        // Called directly, not through the event queue, so this text comes before the backup is
        // even started.
        if (onProgress)
            onProgress(QStringLiteral("正在备份…"));
        guard(notesOperation, [this, onProgress, ticket](std::optional<QString> failure) {
            const QString failed = QStringLiteral("❌ 导入失败：");
            if (failure)
                return ticket->finish(failed + *failure);
            // Progress hops to this object's queue, the one the result comes through too.
            QPointer<GuardedImportActions> self(this);
            NotesImporter::Progress relay;
            if (onProgress)
                relay = [self, onProgress](const QString &text) {
                    QMetaObject::invokeMethod(
                        self.data(), [onProgress, text] { onProgress(text); }, Qt::QueuedConnection);
                };
            // Read after the backup, not when the import was asked for, so a folder changed while
            // the action waited is the one used.
            const QString folder = m_services.notesFolder ? m_services.notesFolder() : NotesSyncFolder::defaultName;
            // The work captures copies of the paths and the folder and a share of the runner, so
            // it does not reach into this object from the executor. The runner is dereferenced
            // there and must be set.
            Background::runThen(
                *m_services.executor, this,
                [paths = m_services.paths, folder, runner = m_services.notesRunner, relay] {
                    return NotesImporter(DayStore(paths), folder, *runner).importAll(relay);
                },
                [this, ticket, failed](QFuture<NotesImporter::Result> done) {
                    NotesImporter::Result result;
                    try {
                        result = done.result();
                    } catch (...) {
                        return ticket->finish(failed + ZaveloError::describe(std::current_exception()));
                    }
                    const QString text = GuardedImportTexts::notesImported(result);
                    // With no memo imported the views have nothing new to show, so the text is
                    // given without a refresh. From one memo on, the text waits until the refresh
                    // is done.
                    if (result.notesImported >= 1)
                        refresh(true, [ticket, text] { ticket->finish(text); });
                    else
                        ticket->finish(text);
                });
        });
    });
}

QFuture<QString> GuardedImportActions::clearImportedNotes()
{
    return enqueue<QString>([this](std::shared_ptr<Ticket<QString>> ticket) {
        guard(clearOperation, [this, ticket](std::optional<QString> failure) {
            if (failure)
                return ticket->finish(QStringLiteral("❌ 删除失败：") + *failure);
            Background::runThen(
                *m_services.executor, this,
                [paths = m_services.paths, runner = m_services.notesRunner] {
                    return NotesImporter(DayStore(paths), QString(), *runner).deleteAllImportedNotes();
                },
                [this, ticket](QFuture<int> done) {
                    int deleted = 0;
                    try {
                        deleted = done.result();
                    } catch (...) {
                        return ticket->finish(QStringLiteral("❌ 删除失败：")
                                              + ZaveloError::describe(std::current_exception()));
                    }
                    // Refreshes even when the count is 0, unlike the Notes import.
                    refresh(true,
                            [ticket, deleted] { ticket->finish(GuardedImportTexts::importedNotesCleared(deleted)); });
                });
        });
    });
}

QFuture<std::optional<QString>> GuardedImportActions::syncDedao(Progress onProgress)
{
    using Outcome = std::optional<QString>;
    return enqueue<Outcome>([this, onProgress](std::shared_ptr<Ticket<Outcome>> ticket) {
        guard(dedaoOperation, [this, onProgress, ticket](std::optional<QString> failure) {
            const QString failed = QStringLiteral("❌ 同步失败：");
            if (failure)
                return ticket->finish(failed + *failure);
            // A new service is made for each sync, while the client and its session are shared by
            // all of them.
            auto *service = new DedaoSyncService(DayStore(m_services.paths), *m_dedaoClient, m_services.scheduler,
                                                 m_services.dedaoPageDelay, *m_services.executor, this);
            DedaoSyncService::ProgressHandler relay;
            if (onProgress)
                relay = [onProgress](const DedaoSyncService::SyncProgress &progress) {
                    onProgress(GuardedImportTexts::dedaoProgress(progress));
                };
            // Read once the backup is done, so settings changed while the sync waited its turn
            // still count. Without a provider the default record is used.
            const DedaoConfig config = m_services.dedaoConfig ? m_services.dedaoConfig() : DedaoConfig();
            service->sync(config, relay, m_cancellation)
                .then(this, [this, service, ticket, failed](QFuture<DedaoSyncService::SyncResult> done) {
                    // Deferred, because the service's own code may still be on the call stack when
                    // its future finishes. It comes before result(), which can throw, so a failed
                    // sync releases the service too.
                    service->deleteLater();
                    try {
                        const DedaoSyncService::SyncResult result = done.result();
                        refresh(true, [ticket, result] { ticket->finish(GuardedImportTexts::dedaoSynced(result)); });
                    } catch (const CancellationError &) {
                        // Has to stand before the general handler, which would otherwise turn a
                        // cancelled sync into a failure text.
                        ticket->finish(std::nullopt);
                    } catch (...) {
                        ticket->finish(failed + ZaveloError::describe(std::current_exception()));
                    }
                });
        });
    });
}

QFuture<ImportUndoManager::Outcome> GuardedImportActions::undoFlomoImport()
{
    using Outcome = ImportUndoManager::Outcome;
    return enqueue<Outcome>([this](std::shared_ptr<Ticket<Outcome>> ticket) {
        // The continuation takes the future rather than its value, so it also runs when the undo
        // failed; otherwise the ticket would stay open and block the lane. The function is called
        // unchecked and must be set.
        m_services.undoFlomoImport().then(this, [ticket](QFuture<Outcome> done) {
            try {
                ticket->finish(done.result());
            } catch (...) {
                ticket->fail(std::current_exception());
            }
        });
    });
}

// Follows the same path as undoFlomoImport(): it takes its turn on the lane, and neither a backup
// nor a refresh is started here.
QFuture<ImportUndoManager::Outcome> GuardedImportActions::undoLatestNotesImport()
{
    using Outcome = ImportUndoManager::Outcome;
    return enqueue<Outcome>([this](std::shared_ptr<Ticket<Outcome>> ticket) {
        m_services.undoLatestNotesImport().then(this, [ticket](QFuture<Outcome> done) {
            try {
                ticket->finish(done.result());
            } catch (...) {
                ticket->fail(std::current_exception());
            }
        });
    });
}
