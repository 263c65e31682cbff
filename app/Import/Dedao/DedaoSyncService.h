#pragma once

#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"
#include "Core/Storage/DayStore.h"
#include "Import/Dedao/DedaoNoteListClient.h"
#include "Import/Records/DedaoConfig.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>

// Copies the notes of the Dedao notes service into the journal: pages through the note
// list, skips notes an earlier sync wrote (by source "dedao" and the note id), writes every
// new note as a memo of its creation day under the root tag "得到大脑", reports after every
// page and returns the counts. Only ever adds.
//
// A chain of futures driven from the main thread: the duplicate scan and each page's writes
// run on the executor, the page pause on the scheduler. Cancelling the token, or a quit of
// the process, ends the run at its next wait or between two days of the scan or two memos
// of a page, with CancellationError; memos written before stay. A cursor the run has
// already sent ends it with badResponse rather than paging forever.
class DedaoSyncService : public QObject {
    Q_OBJECT
public:
    static inline const QString source = QStringLiteral("dedao");
    static constexpr std::chrono::milliseconds applicationPageDelay{1200};

    struct SyncProgress {
        QString phase = QStringLiteral("拉取中");
        int fetched = 0;
        int written = 0;
        int skipped = 0;
        std::optional<qint64> total;
    };
    struct SyncResult {
        int written = 0;
        int skipped = 0;
        int invalid = 0;
        int imageOnly = 0;
        int pages = 0;
        std::optional<qint64> total;
    };
    // Called on the main thread after every page.
    using ProgressHandler = std::function<void(const SyncProgress &)>;

    // `client` must outlive the service's runs; `executor` runs the scan and the writes.
    DedaoSyncService(DayStore dayStore, const DedaoNoteListClient &client, TimerKit::Scheduler scheduler,
                     std::chrono::milliseconds pageDelay, WorkExecutor &executor, QObject *parent = nullptr);

    // Fails with DedaoSyncError, the write errors of the data root or CancellationError.
    QFuture<SyncResult> sync(const DedaoConfig &config, ProgressHandler onProgress = {},
                             const CancellationToken &cancellation = CancellationToken());

    // The note ids of every memo with source "dedao" (blocking; unreadable days are skipped).
    // Throws CancellationError between two days once cancelled or the process quits.
    static QSet<QString> collectExistingSourceIds(const DayStore &dayStore,
                                                  const CancellationToken &cancellation = CancellationToken());

private:
    struct Run;
    void fetchNext(const std::shared_ptr<Run> &run);
    void writePage(const std::shared_ptr<Run> &run, const DedaoListResponse &page);
    void pageWritten(const std::shared_ptr<Run> &run, const DedaoListResponse::DedaoListData &data);

    DayStore m_dayStore;
    const DedaoNoteListClient &m_client;
    TimerKit::Scheduler m_scheduler;
    std::chrono::milliseconds m_pageDelay;
    WorkExecutor &m_executor;
};
