#pragma once

#include "Core/Concurrency/MainThread.h"
#include "Core/Concurrency/SerialExecutor.h"
#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Storage/Backup/CancellationError.h"

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <utility>

// The one timeline load in flight. A load first passes a barrier on the save queue, so
// its read sees every write queued before it; then it reads on the background executor
// and hands the result to the main thread. Every load takes a new generation number;
// a load whose number is no longer the current one is superseded and stops at the next
// step (before the read, after it, or on the main thread just before applying). A read a
// quit stops (it throws CancellationError) applies nothing.
//
// Started and cancelled on the main thread. The steps off the main thread touch only the
// shared generation counter and what the read itself captured.
class TimelineLoader {
public:
    TimelineLoader(std::shared_ptr<SerialExecutor> saveQueue, std::shared_ptr<WorkExecutor> background)
        : m_saveQueue(std::move(saveQueue))
        , m_background(std::move(background))
    {
    }
    ~TimelineLoader() { cancel(); }
    TimelineLoader(const TimelineLoader &) = delete;
    TimelineLoader &operator=(const TimelineLoader &) = delete;

    // Supersedes the load in flight and starts one that runs `read()` in the background and
    // `apply(result)` on the main thread, unless superseded first.
    template <typename Read, typename Apply>
    void start(Read read, Apply apply)
    {
        const quint64 token = m_generation->fetch_add(1) + 1;
        const auto generation = m_generation;
        const auto isCurrent = [generation, token] { return generation->load() == token; };
        m_saveQueue->post([isCurrent, background = m_background, read = std::move(read),
                           apply = std::move(apply)]() mutable {
            if (!isCurrent())
                return;
            background->post([isCurrent, read = std::move(read), apply = std::move(apply)]() mutable {
                if (!isCurrent())
                    return;
                try {
                    auto result = read();
                    if (!isCurrent())
                        return;
                    MainThread::post([isCurrent, apply = std::move(apply), result = std::move(result)]() mutable {
                        if (isCurrent())
                            apply(std::move(result));
                    });
                } catch (const CancellationError &) {
                    // A quit stopped the read: nothing is applied.
                }
            });
        });
    }

    // Supersedes the load in flight, if any.
    void cancel() { m_generation->fetch_add(1); }

private:
    const std::shared_ptr<SerialExecutor> m_saveQueue;
    const std::shared_ptr<WorkExecutor> m_background;
    const std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};
