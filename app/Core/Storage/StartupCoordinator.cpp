/*
 * Chains a list of asynchronous jobs on one thread. runJob() starts the job at an index, a future
 * watcher hands its end to jobEnded(), and that calls runJob() with the next index until the list
 * is used up or the token is cancelled. The queued call and the watcher callbacks share ownership
 * of the Run, so it stays valid after m_task lets go of it. Endings go through endRun(), which
 * finishes the promise a pending reset waits on.
 */
#include "Core/Storage/StartupCoordinator.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/Backup/CancellationError.h"

#include <QFutureWatcher>

struct StartupCoordinator::Run {
    QList<Job> jobs;
    CancellationToken token;
    // Finished when the run has ended, whichever way; resetAfterCancellation() waits on it.
    QPromise<void> ended;
};

StartupCoordinator::Clock StartupCoordinator::steadyClock()
{
    return [] { return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()); };
}

StartupCoordinator::StartupCoordinator(Clock clock, QObject *parent) : QObject(parent), m_clock(std::move(clock)) {}

// A run still in progress is left to end on its own; its continuations die with this object.
StartupCoordinator::~StartupCoordinator() = default;

void StartupCoordinator::start(bool when, QList<Job> jobs)
{
    if (!when || m_state != State::waitingForContent)
        return;
    setState(State::running);
    auto run = std::make_shared<Run>();
    run->jobs = std::move(jobs);
    run->ended.start();
    m_task = run;
    // The first job starts from the event loop, so start() returns before any job runs.
    QMetaObject::invokeMethod(this, [this, run] { runJob(run, 0); }, Qt::QueuedConnection);
}

void StartupCoordinator::cancel()
{
    // The running job is not waited for: m_task stays set until that job has ended, which lets a
    // reset find the run and wait for it.
    if (m_task)
        m_task->token.cancel();
    setState(State::cancelled);
}

QFuture<bool> StartupCoordinator::resetAfterCancellation()
{
    if (m_state != State::cancelled)
        return QtFuture::makeReadyFuture(false);
    // The state is tested again because this may run much later than the call, when the
    // coordinator may already have been re-armed.
    const auto rearm = [this] {
        if (m_state != State::cancelled)
            return false;
        setState(State::waitingForContent);
        return true;
    };
    if (!m_task)
        return QtFuture::makeReadyFuture(rearm());
    return m_task->ended.future().then(this, rearm);
}

void StartupCoordinator::runJob(const std::shared_ptr<Run> &run, qsizetype index)
{
    // Tested before the end of the list, so a cancel during the last job leaves the state
    // cancelled instead of turning it into completed.
    if (run->token.isCancelled()) {
        endRun(run);
        return;
    }
    if (index == run->jobs.size()) {
        setState(State::completed);
        endRun(run);
        return;
    }
    const std::chrono::nanoseconds started = m_clock();
    QFuture<void> work;
    // An operation that throws before it returns a future is turned into a failed future, so
    // jobEnded() deals with both kinds of failure in one place.
    try {
        work = run->jobs.at(index).operation(run->token);
    } catch (...) {
        QPromise<void> failed;
        failed.start();
        failed.setException(std::current_exception());
        failed.finish();
        work = failed.future();
    }
    auto *watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture(), so the end of a job whose future is already finished is not
    // missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, index, started] {
        watcher->deleteLater();
        jobEnded(run, index, started, watcher->future());
    });
    watcher->setFuture(work);
}

void StartupCoordinator::jobEnded(const std::shared_ptr<Run> &run, qsizetype index, std::chrono::nanoseconds started,
                                  const QFuture<void> &work)
{
    const QString &name = run->jobs.at(index).name;
    try {
        QFuture<void>(work).waitForFinished(); // rethrows the job's error
        // A future given up without a result (its promise dropped) ends like a cancellation.
        if (work.isCanceled())
            throw CancellationError();
        logTiming(name, started);
    } catch (const CancellationError &) {
        // Needed when the job gave up by itself and cancel() was never called.
        setState(State::cancelled);
        endRun(run);
        return;
    } catch (...) {
        qCCritical(Logger::app).noquote()
            << QStringLiteral("启动任务 %1 失败：%2").arg(name, Logger::privateValue(ZaveloError::describe(std::current_exception())));
        logTiming(name, started);
    }
    runJob(run, index + 1);
}

void StartupCoordinator::endRun(const std::shared_ptr<Run> &run)
{
    // Cleared before the promise finishes, so whoever learns of the end finds no run in progress.
    if (m_task == run)
        m_task.reset();
    run->ended.finish();
}

void StartupCoordinator::logTiming(const QString &name, std::chrono::nanoseconds started) const
{
    // Six decimals keep whole nanoseconds: 1,500,000 ns is logged as 1.500000 ms.
    const double milliseconds = std::chrono::duration<double, std::milli>(m_clock() - started).count();
    qCInfo(Logger::app).noquote() << QStringLiteral("启动任务 %1：%2 ms").arg(name, QString::number(milliseconds, 'f', 6));
}

void StartupCoordinator::waitForBackgroundWork()
{
    DedicatedThread::waitForAll();
}

void StartupCoordinator::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so a slot that asks state() gets the new value.
    m_state = state;
    Q_EMIT stateChanged(state);
}
