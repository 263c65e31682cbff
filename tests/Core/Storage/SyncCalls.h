#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

// The test binary's fsync(2) (SyncCallsInterposer.h): it counts the calls and can run a
// step once, inside the next call. Every durable write flushes its file before it renames
// it into place, so that step runs after a store has looked at a folder and before its
// write lands: where another process could act in between.
namespace SyncCalls {

inline std::atomic<long> calls{0};
// While true, every fsync of a folder fails with EIO, as the flush of a folder that may be
// written but not read fails (opening it needs read permission, which root never lacks).
inline std::atomic<bool> folderFlushesFail{false};
inline std::mutex pendingMutex;
inline std::function<void()> pending;

inline long count()
{
    return calls.load();
}

// Runs `step` inside the next fsync call of any thread.
inline void beforeNext(std::function<void()> step)
{
    const std::lock_guard lock(pendingMutex);
    pending = std::move(step);
}

// Folder flushes fail while it lives.
class FailingFolderFlushes {
public:
    FailingFolderFlushes() { folderFlushesFail = true; }
    ~FailingFolderFlushes() { folderFlushesFail = false; }
    FailingFolderFlushes(const FailingFolderFlushes &) = delete;
    FailingFolderFlushes &operator=(const FailingFolderFlushes &) = delete;
};

inline void takePending()
{
    std::function<void()> step;
    {
        const std::lock_guard lock(pendingMutex);
        step = std::exchange(pending, {});
    }
    if (step)
        step();
}

} // namespace SyncCalls
