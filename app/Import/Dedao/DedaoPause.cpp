#include "Import/Dedao/DedaoPause.h"

#include "Core/Storage/Backup/CancellationError.h"

#include <QPromise>
#include <memory>

namespace {
struct DedaoPauseState {
    QPromise<void> promise;
    TimerKit::CancelAction cancelTimer;
    bool settled = false;
};
} // namespace

QFuture<void> DedaoPause::wait(const TimerKit::Scheduler &scheduler, std::chrono::milliseconds delay,
                               const CancellationToken &cancellation)
{
    auto state = std::make_shared<DedaoPauseState>();
    state->promise.start();
    QFuture<void> future = state->promise.future();
    if (cancellation.isCancelled()) {
        state->promise.setException(std::make_exception_ptr(CancellationError()));
        state->promise.finish();
        return future;
    }
    state->cancelTimer = scheduler(delay, [state] {
        if (state->settled)
            return;
        state->settled = true;
        state->promise.finish();
    });
    cancellation.onCancel([state] {
        if (state->settled)
            return;
        state->settled = true;
        if (state->cancelTimer)
            state->cancelTimer();
        state->promise.setException(std::make_exception_ptr(CancellationError()));
        state->promise.finish();
    });
    return future;
}
