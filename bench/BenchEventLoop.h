#pragma once

#include <functional>

// The main thread's event loop, turned while a benchmark waits for the window.
namespace BenchEventLoop {
// Turns the event loop until `done` holds or the time is up; false when it is up.
bool runUntil(const std::function<bool()> &done, int timeoutMs);
// Turns the event loop for `milliseconds`.
void runFor(int milliseconds);
} // namespace BenchEventLoop
