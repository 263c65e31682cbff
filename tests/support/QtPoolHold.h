#pragma once

#include "support/QueueHold.h"

#include <QThreadPool>
#include <functional>

// Runs `work` on the calling thread while the one thread Qt's global pool is allowed is held
// busy; true when it finished without that thread. Qt's raster painter hands a translucent
// fill over many rows to that pool and waits for it: such painting cannot finish while the
// pool is held, so its test fails rather than hangs.
inline bool finishesWithoutQtsPool(const std::function<void()> &work)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int previousMaximum = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    bool held = false;
    {
        QueueHold hold([pool](std::function<void()> job) { pool->start(std::move(job)); });
        work();
        held = hold.release();
    }
    pool->waitForDone();
    pool->setMaxThreadCount(previousMaximum);
    return held;
}
