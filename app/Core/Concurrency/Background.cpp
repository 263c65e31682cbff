#include "Core/Concurrency/Background.h"

#include "Core/Concurrency/ThreadPoolExecutor.h"
#include "Core/Concurrency/WorkerPool.h"

namespace Background {

WorkExecutor &sharedExecutor()
{
    // Never destroyed, like the pool it posts to.
    static ThreadPoolExecutor *const executor = new ThreadPoolExecutor(&WorkerPool::shared());
    return *executor;
}

void waitForDone()
{
    WorkerPool::shared().waitForDone();
}

} // namespace Background
