#include "Core/Concurrency/AbandonableCall.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// What the call's thread and its caller share; the last of them frees it.
struct AbandonableCallState {
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    std::exception_ptr failure;
    std::atomic<bool> abandoned = false;
};

} // namespace

bool AbandonableCall::runErased(std::function<void(const Abandonment &)> call, const StopRequest &stop)
{
    auto state = std::make_shared<AbandonableCallState>();
    const Abandonment abandonment(std::shared_ptr<const std::atomic<bool>>(state, &state->abandoned));
    // Detached: nothing joins it, so no teardown can wait for a call that will not end.
    std::thread([state, abandonment, call = std::move(call)]() mutable {
        std::exception_ptr failure;
        try {
            call(abandonment);
        } catch (...) {
            failure = std::current_exception();
        }
        // What the call owns goes on this thread, before the caller can hear of the end.
        call = nullptr;
        {
            const std::lock_guard locker(state->mutex);
            state->failure = std::move(failure);
            state->ended = true;
        }
        state->endedSignal.notify_all();
    }).detach();

    std::unique_lock locker(state->mutex);
    while (!state->endedSignal.wait_for(locker, pollInterval, [&state] { return state->ended; })) {
        if (stop()) {
            state->abandoned.store(true, std::memory_order_release);
            return false;
        }
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
    return true;
}
