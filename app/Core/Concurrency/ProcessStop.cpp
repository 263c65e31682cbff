#include "Core/Concurrency/ProcessStop.h"

std::atomic<bool> ProcessStop::s_requested = false;

ProcessStop &ProcessStop::shared()
{
    // Never destroyed: a job may still check it while the process exits.
    static ProcessStop *const stop = new ProcessStop;
    return *stop;
}

bool ProcessStop::isRequested()
{
    return s_requested.load(std::memory_order_acquire);
}

void ProcessStop::request()
{
    if (s_requested.exchange(true, std::memory_order_acq_rel))
        return;
    Q_EMIT requested();
}

void ProcessStop::withdraw()
{
    s_requested.store(false, std::memory_order_release);
}
