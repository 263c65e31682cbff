#pragma once

#include "Core/Concurrency/SerialQueue.h"

#include <QFuture>
#include <functional>
#include <type_traits>

// The one line in which every change of draft files is made, process-wide. Saving from the
// main thread must not wait for the data root's write queue (a backup or an import may
// hold it), yet a draft saved in the background and a clear made a moment later must still
// reach the disk in that order: both pass through here, first come first served, and
// each then writes beside the root's write queue (DataWriteCoordinator::writeBeside), so
// nothing here ever waits for that queue.
class DraftWriteQueue {
public:
    static DraftWriteQueue &shared();

    DraftWriteQueue();
    DraftWriteQueue(const DraftWriteQueue &) = delete;
    DraftWriteQueue &operator=(const DraftWriteQueue &) = delete;

    // Runs the job after every job submitted before it and waits for it. Runs it in place
    // when called from this queue or from inside the root's write queue `rootPath`: a job
    // there may hold the side lock the draft jobs wait for. The job's exception is rethrown
    // here.
    void run(const QString &rootPath, const std::function<void()> &job);
    // Queues the job and returns at once; the future finishes when it has run with its
    // result (or the job's exception, if any).
    template <typename Job>
    auto submit(Job job) -> QFuture<std::invoke_result_t<Job &>>
    {
        return m_queue.submit(std::move(job));
    }
    // Blocks until every job submitted before the call has run.
    void drain();

private:
    SerialQueue m_queue;
};
