#pragma once

#include <chrono>
#include <functional>

// Delayed actions on the main thread behind one injectable function type, so that every
// debounce, expiry and settle delay can be driven by a clock that tests move themselves.
namespace TimerKit {

// Calling it before the action ran cancels the action; afterwards it does nothing.
using CancelAction = std::function<void()>;
// Runs `action` once, `delay` from now, on the main thread. Called on the main thread.
using Scheduler = std::function<CancelAction(std::chrono::milliseconds delay, std::function<void()> action)>;

// The real scheduler: a single-shot QTimer living on the main thread.
Scheduler mainThreadScheduler();

// For logic living on a worker thread with an event loop: each action runs on the thread
// that scheduled it, on a precise single-shot QTimer living there. Cancel on that thread.
Scheduler callingThreadScheduler();

} // namespace TimerKit
