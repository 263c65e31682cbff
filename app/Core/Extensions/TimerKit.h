#pragma once

#include <chrono>
#include <functional>

class QObject;

// Delayed actions behind one injectable function type, so that every debounce, expiry and
// settle delay can be driven by a clock that tests move themselves.
//
// Every action names the object it touches, its context: the action is dropped, never run,
// once the context is destroyed, so no delayed action can outlive what it works on. An
// object that is no QObject passes its owner (or a QObject member it holds for the purpose).
namespace TimerKit {

// Calling it before the action ran cancels the action; afterwards it does nothing.
using CancelAction = std::function<void()>;
// Runs `action` once, `delay` from now, on the scheduling thread, unless `context` (not null,
// living on that thread) is destroyed first.
using Scheduler =
    std::function<CancelAction(QObject *context, std::chrono::milliseconds delay, std::function<void()> action)>;

// The real scheduler for the main thread: a single-shot QTimer owned by the context.
Scheduler mainThreadScheduler();

// For logic living on a worker thread with an event loop: each action runs on the thread
// that scheduled it, on a precise single-shot QTimer owned by the context. Cancel on that
// thread.
Scheduler callingThreadScheduler();

} // namespace TimerKit
