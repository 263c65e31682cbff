#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"

#include <QFuture>
#include <chrono>

// A cancellable pause on the main thread's scheduler: the future finishes after `delay`, or
// fails with CancellationError as soon as `cancellation` is cancelled (at once when it
// already is). Finishes from the scheduler's action, never on return.
namespace DedaoPause {
QFuture<void> wait(const TimerKit::Scheduler &scheduler, std::chrono::milliseconds delay,
                   const CancellationToken &cancellation);
}
