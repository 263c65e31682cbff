#pragma once

#include <functional>

// The one hand-off from any thread to the main thread's event loop.
//
// Work that yields a QFuture is consumed on the main thread with
// `future.then(context, continuation)`, `context` being the QObject the continuation
// serves: the continuation runs through that object's event queue and is dropped when the
// object is gone. post() is for jobs that have no future to attach to.
namespace MainThread {
// Runs `job` on the main thread, after the events already queued there. Safe from any
// thread while the application object exists.
void post(std::function<void()> job);
} // namespace MainThread
