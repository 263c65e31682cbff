#pragma once

#include <functional>

// Hands work from any thread to the main thread's event loop.
namespace MainThreadKit {
// Runs `job` on the main thread, after the events already queued there. Safe from any
// thread while the application object exists.
void post(std::function<void()> job);
} // namespace MainThreadKit
