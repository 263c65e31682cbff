#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"

#include <QFuture>
#include <chrono>

class QObject;

// A cancellable pause on the main thread's scheduler: the future finishes after `delay`, or
// fails with CancellationError as soon as `cancellation` is cancelled (at once when it
// already is) or `context`, what the waiter goes on with, is destroyed first. Finishes from
// the scheduler's action, never on return.
namespace DedaoPause {
QFuture<void> wait(QObject *context, const TimerKit::Scheduler &scheduler, std::chrono::milliseconds delay,
                   const CancellationToken &cancellation);
}
