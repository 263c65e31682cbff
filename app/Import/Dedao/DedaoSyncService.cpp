/*
 * Runs a sync as a loop of asynchronous steps around one shared Run. After the scan for stored
 * ids, fetchNext gets a page, writePage saves its new notes on the executor, and pageWritten
 * either finishes the promise or pauses and calls fetchNext again. The worker does not touch Run:
 * it gets copied or moved values and hands its counts back in an outcome. An exception caught in a
 * step goes to Run::fail, and the loop ends because no further step is scheduled.
 */
#include "Import/Dedao/DedaoSyncService.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Import/Dedao/DedaoNoteConverter.h"
#include "Import/Dedao/DedaoPause.h"
#include "Import/Dedao/DedaoSyncError.h"

#include <QPromise>

namespace {
// Between two items of the scan or of a page's writes: the run's own cancellation, or a quit.
void dedaoSyncCheckStop(const CancellationToken &cancellation)
{
    cancellation.throwIfCancelled();
    CancellationError::throwIfRequested();
}

// What one page's writes did; the id set travels to the worker and back, never shared.
struct DedaoSyncPageOutcome {
    QSet<QString> existingIds;
    int written = 0;
    int skipped = 0;
    int invalid = 0;
    int imageOnly = 0;
};
} // namespace

// State of one sync, kept alive by the shared pointers that the pending continuations capture. The
// service holds no pointer to it, so each call of sync has its own counts, cursor and id set.
struct DedaoSyncService::Run {
    DedaoConfig config;
    ProgressHandler onProgress;
    CancellationToken cancellation;
    QPromise<SyncResult> promise;
    QSet<QString> existingIds;
    QSet<QString> sentCursors;
    std::optional<QString> cursor;
    SyncResult result;
    // Counts the notes received, including those later skipped or found invalid, so it can exceed
    // the number written.
    int fetched = 0;

    void fail(std::exception_ptr error)
    {
        promise.setException(error);
        promise.finish();
    }
};

DedaoSyncService::DedaoSyncService(DayStore dayStore, const DedaoNoteListClient &client, TimerKit::Scheduler scheduler,
                                   std::chrono::milliseconds pageDelay, WorkExecutor &executor, QObject *parent)
    : QObject(parent), m_dayStore(std::move(dayStore)), m_client(client), m_scheduler(std::move(scheduler)),
      m_pageDelay(pageDelay), m_executor(executor)
{
}

QFuture<DedaoSyncService::SyncResult> DedaoSyncService::sync(const DedaoConfig &config, ProgressHandler onProgress,
                                                             const CancellationToken &cancellation)
{
    auto run = std::make_shared<Run>();
    run->config = config;
    run->onProgress = std::move(onProgress);
    run->cancellation = cancellation;
    run->promise.start();
    QFuture<SyncResult> future = run->promise.future();
    // Checked before the scan, so a run without credentials reads no days and sends no request.
    if (!config.isConfigured()) {
        run->fail(std::make_exception_ptr(DedaoSyncError::notConfigured()));
        return future;
    }
    // The scan has to finish before the first page is fetched, because its ids decide which notes
    // are new. The work captures its own copy of the day store and does not use the service's
    // member from the executor.
    Background::runThen(
        m_executor, this,
        [dayStore = m_dayStore, cancellation] { return collectExistingSourceIds(dayStore, cancellation); },
        [this, run](QFuture<QSet<QString>> scanned) {
            try {
                run->existingIds = scanned.result();
            } catch (...) {
                return run->fail(std::current_exception());
            }
            // The scan looks at the token only before each day, so a cancel during the last day,
            // or with no days stored, is caught here.
            if (run->cancellation.isCancelled())
                return run->fail(std::make_exception_ptr(CancellationError()));
            fetchNext(run);
        });
    return future;
}

void DedaoSyncService::fetchNext(const std::shared_ptr<Run> &run)
{
    // Binding the continuation to this runs it on the service's thread, and not at all once the
    // service is destroyed.
    m_client.fetchPage(run->config.clientId, run->config.apiKey, run->cursor, run->cancellation)
        .then(this, [this, run](QFuture<DedaoListResponse> fetched) {
            try {
                writePage(run, fetched.result());
            } catch (...) {
                run->fail(std::current_exception());
            }
        });
}

void DedaoSyncService::writePage(const std::shared_ptr<Run> &run, const DedaoListResponse &page)
{
    // Relies on the client delivering only pages that have data. The copy is needed because page
    // refers to a temporary that is gone by the time the writes finish.
    const DedaoListResponse::DedaoListData data = *page.data;
    ++run->result.pages;
    // The first total that a page states is kept; later pages do not change it.
    if (!run->result.total)
        run->result.total = data.total;
    const QList<DedaoNote> notes = data.notes.value_or(QList<DedaoNote>());
    run->fetched += static_cast<int>(notes.size());
    // The id set is moved out, so run->existingIds must not be read until the outcome brings it
    // back. The lambda is mutable because it inserts into the set it now owns.
    auto work = [dayStore = m_dayStore, notes, ids = std::move(run->existingIds),
                 cancellation = run->cancellation]() mutable {
        DedaoSyncPageOutcome outcome;
        for (const DedaoNote &note : notes) {
            // Each memo is written whole; the notes after a stop wait for the next sync.
            dedaoSyncCheckStop(cancellation);
            // Comes before the conversion, so a known note counts as skipped even if it could no
            // longer be converted.
            if (note.noteId && ids.contains(*note.noteId)) {
                ++outcome.skipped;
                continue;
            }
            const std::optional<DedaoNoteConverter::Draft> draft = DedaoNoteConverter::draft(note);
            if (!draft) {
                ++outcome.invalid;
                continue;
            }
            DayStore::NewMemo memo;
            memo.body = draft->body;
            memo.tags = draft->tags;
            memo.time = draft->time;
            memo.source = source;
            memo.sourceId = draft->sourceId;
            dayStore.createMemo(draft->date.date(), memo);
            // Added only after createMemo returns, so a failed write is not recorded as done. A
            // note that turns up on two pages of one run is written once and then skipped once.
            ids.insert(draft->sourceId);
            ++outcome.written;
            outcome.imageOnly += draft->isImageOnly ? 1 : 0;
        }
        outcome.existingIds = std::move(ids);
        return outcome;
    };
    Background::runThen(m_executor, this, std::move(work), [this, run, data](QFuture<DedaoSyncPageOutcome> written) {
        try {
            // Rethrows a failed write or a stop before any count of this page is added.
            DedaoSyncPageOutcome outcome = written.result();
            run->existingIds = std::move(outcome.existingIds);
            run->result.written += outcome.written;
            run->result.skipped += outcome.skipped;
            run->result.invalid += outcome.invalid;
            run->result.imageOnly += outcome.imageOnly;
            // Stays inside the try so that an exception from the progress handler also fails the
            // run.
            pageWritten(run, data);
        } catch (...) {
            run->fail(std::current_exception());
        }
    });
}

void DedaoSyncService::pageWritten(const std::shared_ptr<Run> &run, const DedaoListResponse::DedaoListData &data)
{
    if (run->onProgress)
        run->onProgress(SyncProgress{QStringLiteral("拉取中"), run->fetched, run->result.written, run->result.skipped,
                                     run->result.total});
    // hasMore alone does not keep the run going: without a non-empty next cursor it also ends
    // here, as a success.
    if (!data.hasMore || !data.nextCursor || data.nextCursor->isEmpty()) {
        run->promise.addResult(run->result);
        run->promise.finish();
        return;
    }
    // A service that hands back a cursor already followed would be paged forever.
    if (run->sentCursors.contains(*data.nextCursor))
        return run->fail(std::make_exception_ptr(DedaoSyncError::badResponse()));
    // If pages 1, 2 and 3 hand back cursors A, B and A, the run follows A and B and fails after
    // page 3, whose memos are already written.
    run->sentCursors.insert(*data.nextCursor);
    run->cursor = data.nextCursor;
    DedaoPause::wait(this, m_scheduler, m_pageDelay, run->cancellation).then(this, [this, run](QFuture<void> paused) {
        try {
            paused.waitForFinished();
        } catch (...) {
            return run->fail(std::current_exception());
        }
        fetchNext(run);
    });
}

QSet<QString> DedaoSyncService::collectExistingSourceIds(const DayStore &dayStore,
                                                         const CancellationToken &cancellation)
{
    QSet<QString> ids;
    for (const QDate &day : dayStore.listAllDates()) {
        // Has to stay outside the try: the catch-all below would swallow the CancellationError and
        // the scan would carry on.
        dedaoSyncCheckStop(cancellation);
        try {
            for (const Memo &memo : dayStore.listMemos(day))
                if (memo.source == source && memo.sourceId())
                    ids.insert(*memo.sourceId());
        } catch (...) {
            // An unreadable day is skipped; its notes may be written again.
        }
    }
    return ids;
}
