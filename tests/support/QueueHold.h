#pragma once

#include <QSemaphore>
#include <atomic>
#include <functional>

// Holds a queue or pool busy with one job until release(). The job gives up by itself after
// `deadlineMs`, so code under test that waits for the held queue fails its test rather than
// hanging it; release() tells whether that happened.
class QueueHold {
public:
    using Submit = std::function<void(std::function<void()> job)>;

    explicit QueueHold(const Submit &submit, int deadlineMs = 10000)
    {
        submit([this, deadlineMs] {
            m_started.release();
            m_gaveUp = !m_release.tryAcquire(1, deadlineMs);
            m_finished.release();
        });
        m_started.acquire();
    }
    ~QueueHold() { release(); }
    QueueHold(const QueueHold &) = delete;
    QueueHold &operator=(const QueueHold &) = delete;

    // Lets the queue go on; true when it was held all along, that is when nothing waited for it.
    bool release()
    {
        if (!m_released) {
            m_released = true;
            m_release.release();
            m_finished.acquire();
        }
        return !m_gaveUp;
    }

private:
    QSemaphore m_started;
    QSemaphore m_release;
    QSemaphore m_finished;
    std::atomic<bool> m_gaveUp = false;
    bool m_released = false;
};
