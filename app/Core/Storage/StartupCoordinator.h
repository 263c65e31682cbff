#pragma once

#include "Core/Concurrency/DedicatedThread.h"
#include "Core/Storage/CancellationToken.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>

// Runs the application's start-up jobs once per arming, one after another on the main
// thread, each timed and logged. A failing job is logged and passed over; cancelling stops
// the run before its next job, and a cancelled coordinator can be re-armed to run the same
// list again (after a restore that failed).
//
// Confined to the main thread. Blocking work inside a job goes through background().
class StartupCoordinator : public QObject {
    Q_OBJECT
public:
    enum class State { waitingForContent, running, completed, cancelled };
    Q_ENUM(State)

    struct Job {
        QString name;
        // Called on the main thread with the run's token; the returned future ends when the
        // job's work has ended and carries its error, if any. A CancellationError ends the
        // whole run.
        std::function<QFuture<void>(const CancellationToken &)> operation;
    };

    // Monotonic time for the job timings; tests inject their own.
    using Clock = std::function<std::chrono::nanoseconds()>;
    static Clock steadyClock();

    explicit StartupCoordinator(Clock clock = steadyClock(), QObject *parent = nullptr);
    ~StartupCoordinator() override;

    State state() const { return m_state; }

    // Starts the run when `when` is true and the coordinator is armed (waitingForContent);
    // otherwise does nothing. Returns at once; the jobs run from the event loop.
    void start(bool when, QList<Job> jobs);
    // Cancels the run in progress, if any; the state is cancelled in every case.
    void cancel();
    // After a cancellation: waits for the cancelled run to end, then re-arms. The future
    // yields true when the coordinator was re-armed, false when it was not cancelled.
    QFuture<bool> resetAfterCancellation();

    // Runs `work` on a thread of its own at low priority and yields its value or its
    // exception. Cancelling `token` requests the interruption of that thread, which the work
    // sees where it checks (CancellationError::throwIfRequested()); work that never checks
    // runs to its end and its value is returned.
    template<typename Work>
    static auto background(const CancellationToken &token, Work work) -> QFuture<std::invoke_result_t<Work &>>;
    // Blocks until all work that background() started has ended. Whoever owns the
    // services that work uses calls it (after cancelling) before they go away.
    static void waitForBackgroundWork();

Q_SIGNALS:
    void stateChanged(StartupCoordinator::State state);

private:
    struct Run;

    void runJob(const std::shared_ptr<Run> &run, qsizetype index);
    void jobEnded(const std::shared_ptr<Run> &run, qsizetype index, std::chrono::nanoseconds started,
                  const QFuture<void> &work);
    void endRun(const std::shared_ptr<Run> &run);
    void logTiming(const QString &name, std::chrono::nanoseconds started) const;
    void setState(State state);

    Clock m_clock;
    State m_state = State::waitingForContent;
    std::shared_ptr<Run> m_task;
};

template<typename Work>
auto StartupCoordinator::background(const CancellationToken &token, Work work)
    -> QFuture<std::invoke_result_t<Work &>>
{
    auto started = DedicatedThread::run(std::move(work));
    token.onCancel(std::move(started.requestStop));
    return started.future;
}
