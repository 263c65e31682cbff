/*
 * Builds a future around a scheduler timer that three events can settle: the timer firing, the
 * token being cancelled, or the timer's action being dropped unrun. They share one state object,
 * whose settled flag lets the first event win and turns the later ones into no-ops.
 */
#include "Import/Dedao/DedaoPause.h"

#include "Core/Storage/Backup/CancellationError.h"

#include <QPromise>
#include <memory>

namespace {
struct DedaoPauseState {
    QPromise<void> promise;
    TimerKit::CancelAction cancelTimer;
    bool settled = false;

    void cancel()
    {
        if (settled)
            return;
        settled = true;
        promise.setException(std::make_exception_ptr(CancellationError()));
        promise.finish();
    }
};
} // namespace

QFuture<void> DedaoPause::wait(QObject *context, const TimerKit::Scheduler &scheduler, std::chrono::milliseconds delay,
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
    // Goes with the last copy of the timer's action: when the context is destroyed first,
    // the pause fails instead of never finishing.
    const std::shared_ptr<void> unrun(nullptr, [state](void *) { state->cancel(); });
    // Capturing unrun ties the guard to this action. After a normal firing its deleter still calls
    // cancel, which returns at once because settled is true.
    state->cancelTimer = scheduler(context, delay, [state, unrun] {
        if (state->settled)
            return;
        state->settled = true;
        state->promise.finish();
    });
    cancellation.onCancel([state] {
        if (state->settled)
            return;
        // Stopping the timer may already drop its action and settle the pause through the guard;
        // the cancel that follows then does nothing.
        if (state->cancelTimer)
            state->cancelTimer();
        state->cancel();
    });
    return future;
}
