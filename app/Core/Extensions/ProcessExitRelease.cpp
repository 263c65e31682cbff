#include "Core/Extensions/ProcessExitRelease.h"

#include <mutex>
#include <vector>

void ProcessExitRelease::hold(std::shared_ptr<void> value)
{
    // Never destroyed, not even by the static destructors at exit, and reachable to the
    // end, so a leak checker does not report what it holds.
    static auto *const held = new std::vector<std::shared_ptr<void>>;
    static std::mutex lock;
    const std::lock_guard locker(lock);
    held->push_back(std::move(value));
}
