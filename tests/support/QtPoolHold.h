#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <functional>

// Runs `work` on the calling thread while the one thread Qt's global pool is allowed is held
// busy; true when it finished without that thread. Qt's raster painter hands a translucent
// fill over many rows to that pool and waits for it: such painting cannot finish until the
// hold gives up after `deadlineMs`, so its test fails rather than hangs.
inline bool finishesWithoutQtsPool(const std::function<void()> &work, int deadlineMs = 10000)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int previousMaximum = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore started;
    QSemaphore release;
    std::atomic<bool> gaveUp = false;
    pool->start([&] {
        started.release();
        gaveUp = !release.tryAcquire(1, deadlineMs);
    });
    started.acquire();
    work();
    release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(previousMaximum);
    return !gaveUp;
}
