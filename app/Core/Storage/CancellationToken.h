#pragma once

#include <functional>
#include <memory>

// The cancellation of one asynchronous task of the main thread (a start-up run, say).
// Copies share one state: cancelling any copy cancels them all. Work the task hands to
// another thread learns of it through that thread's interruption request
// (StartupCoordinator::background), which CancellationError::throwIfRequested() checks.
class CancellationToken {
public:
    CancellationToken();

    // Marks the task cancelled and runs every registered handler once, on this thread.
    void cancel() const;
    bool isCancelled() const;
    // Throws CancellationError when the task has been cancelled.
    void throwIfCancelled() const;
    // Runs `handler` when the task is cancelled, or at once when it already is.
    void onCancel(std::function<void()> handler) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
