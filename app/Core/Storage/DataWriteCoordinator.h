#pragma once

#include "Core/Concurrency/SerialQueue.h"
#include "Core/Extensions/ZaveloError.h"

#include <QString>
#include <mutex>
#include <type_traits>

// The one serial writer of a data root. Every change to a root runs as a job on the
// root's own worker thread, one at a time, in the order the jobs arrive. The caller
// blocks until its job has run and gets the job's result, or its exception rethrown.
// A job that calls write()/exclusive() of the same root again runs that inline, so
// stores can nest their writes freely.
//
// Beside the queue runs a narrow lane for changes that stand alone and must never wait
// behind a long job (a backup's snapshot, an import, a tag rename over every memo): the
// drafts, whose synchronous saves come from the main thread. Such writes run on the
// caller's thread, one at a time under the side lock; a job that must not interleave with
// them holds that lock for the part that matters (holdingSideWrites).
//
// Lock order: the queue is always the outermost, then the side lock; the registry lock and
// the frozen-flag lock are held for one lookup or flag access only, never while waiting for
// the queue. A job must never wait for the main thread: the main thread may be blocked on
// it. A side write must never wait for the queue: a job may be waiting for the side lock.
class DataWriteCoordinator {
public:
    class WriteError : public ZaveloError {
    public:
        enum class Kind { maintenance, missingMemo, identityChanged, conflict };

        static WriteError maintenance();
        static WriteError missingMemo();
        static WriteError identityChanged();
        static WriteError conflict();

        Kind kind() const { return m_kind; }
        bool operator==(const WriteError &other) const { return m_kind == other.m_kind; }

    private:
        WriteError(Kind kind, QString message);
        Kind m_kind;
    };

    // The coordinator of the root after "." and "..", and then symbolic links, are
    // resolved. Made on first request; lives until the process ends.
    static DataWriteCoordinator &shared(const QString &rootPath);

    // Runs `body` on the queue unless the coordinator is frozen, checked when the job
    // starts (a job that was waiting when freeze() ran fails too): then it throws
    // WriteError::maintenance() and the body never runs.
    template <typename Body>
    auto write(Body &&body) -> std::invoke_result_t<Body &>
    {
        return exclusive([this, &body]() -> std::invoke_result_t<Body &> {
            if (isFrozen())
                throw WriteError::maintenance();
            return body();
        });
    }

    // Runs `body` on the queue without the frozen check (listing versions, freezing).
    template <typename Body>
    auto exclusive(Body &&body) -> std::invoke_result_t<Body &>
    {
        return m_queue.run(body); // in place when already on this root's queue
    }

    // Runs `body` on the calling thread beside the queue, after any side write or hold in
    // progress, unless the coordinator is frozen: then it throws WriteError::maintenance()
    // and the body never runs. For one small self-contained file step (a draft written
    // atomically, a folder made); the body must not call write() or exclusive().
    template <typename Body>
    auto writeBeside(Body &&body) -> std::invoke_result_t<Body &>
    {
        const std::lock_guard side(m_sideLock);
        if (isFrozen())
            throw WriteError::maintenance();
        return body();
    }

    // Runs `body` while no side write runs; side writes that arrive meanwhile wait for it.
    // For the part of a job that must see the side-written files still (a snapshot of the
    // drafts, the restore's swap) or keep them out while it decides (a draft reference check).
    template <typename Body>
    auto holdingSideWrites(Body &&body) -> std::invoke_result_t<Body &>
    {
        const std::lock_guard side(m_sideLock);
        return body();
    }

    bool isFrozen() const;
    // Every later write() and writeBeside() fails with maintenance. Waits for the jobs
    // queued before it and for a side write in progress; from a job on the queue it takes
    // effect at once. Nothing unfreezes a coordinator.
    void freeze();

    // True while the calling thread runs a job of this coordinator.
    bool isOnQueue() const;

    const QString &canonicalRoot() const { return m_canonicalRoot; }
    // Jobs submitted from other threads that have not started yet.
    qsizetype pendingJobs() const;

    DataWriteCoordinator(const DataWriteCoordinator &) = delete;
    DataWriteCoordinator &operator=(const DataWriteCoordinator &) = delete;

private:
    explicit DataWriteCoordinator(QString canonicalRoot);
    ~DataWriteCoordinator() = delete; // lives for the process: its thread never stops

    const QString m_canonicalRoot;
    SerialQueue m_queue;

    // Recursive: a hold may freeze the coordinator, and a side write may nest another.
    std::recursive_mutex m_sideLock;
    mutable std::mutex m_stateLock;
    bool m_frozen = false;
};
