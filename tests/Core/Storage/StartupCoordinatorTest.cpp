/*
 * Drives StartupCoordinator through its states and checks which jobs ran, in what order, and what
 * reached the log. start() returns with the state already running but no job called, so tests let
 * the event loop turn before they look at `ran` or the log lines. The jobs move `now`, which the
 * coordinator reads as its clock, and so the logged durations are exact. The background() tests at
 * the end use no fixture: they run work on real threads and steer it with atomics and a
 * CancellationToken.
 */
#include "Core/Extensions/Logger.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/StartupCoordinator.h"
#include "support/LogCapture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;
using State = StartupCoordinator::State;

namespace {

// A type of its own, so that a catch clause naming it shows that an error kept its type on the way
// through a future.
class TestError : public ZaveloError {
public:
    using ZaveloError::ZaveloError;
};

QFuture<void> finishedFuture()
{
    // The future is finished before the job returns it, so a job's length comes from the fake
    // clock alone.
    return QtFuture::makeReadyFuture();
}

template<typename T>
void waitFor(const QFuture<T> &future)
{
    // qWaitFor() turns the event loop while it polls, so continuations queued to this thread can
    // still run; a plain blocking wait would hold them up. ASSERT_TRUE needs a function that
    // returns void.
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
}

// A coordinator on a clock that only the jobs move, and the order in which jobs ran.
class StartupCoordinatorTest : public ::testing::Test {
protected:
    std::chrono::nanoseconds now{0};
    // The clock reads `now` through `this`, so `now` is declared first and is initialised before
    // the coordinator can ask for the time.
    StartupCoordinator coordinator{[this] { return now; }};
    QStringList ran;
    LogCapture log;

    // A job that records its name and takes `duration` of the fake clock.
    StartupCoordinator::Job job(const QString &name, std::chrono::nanoseconds duration = 1500us)
    {
        // Name and duration are captured by value because the closure runs after this call has
        // returned. The clock moves inside the job, so the default 1500us is logged as 1.500000
        // ms.
        return {name, [this, name, duration](const CancellationToken &) {
                    ran.append(name);
                    now += duration;
                    return finishedFuture();
                }};
    }

    StartupCoordinator::Job failingJob(const QString &name, const QString &message)
    {
        // The return type is spelled out because a body that just throws would be deduced as void.
        // The clock moves before the throw, which gives the failed job a time of 2 ms to log.
        return {name, [this, name, message](const CancellationToken &) -> QFuture<void> {
                    ran.append(name);
                    now += 2ms;
                    throw TestError(message);
                }};
    }

    void waitUntilIdle()
    {
        // Waits for the state to leave running, so it returns at once for a coordinator that was
        // not started; call it after start(true, ...).
        ASSERT_TRUE(QTest::qWaitFor([&] { return coordinator.state() != State::running; }, 10000));
    }

    QStringList appLines() const
    {
        // Keeps the lines of the "app" category, whatever their severity, and cuts off its prefix,
        // which is 24 characters long with the colon and space.
        QStringList result;
        for (const QString &line : log.lines())
            if (line.startsWith(QLatin1String("com.corvane.Zavelo.app: ")))
                result.append(line.mid(24));
        return result;
    }
};

TEST_F(StartupCoordinatorTest, RunsEachJobOncePerArmingInOrderAndLogsItsTime)
{
    const QList<StartupCoordinator::Job> jobs{job(QStringLiteral("存储维护")), job(QStringLiteral("连接与更新检查"), 250us),
                                              job(QStringLiteral("自动备份"), 12ms)};
    coordinator.start(false, jobs);
    // Gives a job queued by mistake the chance to run, so that the empty list below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator.state(), State::waitingForContent);
    EXPECT_TRUE(ran.isEmpty());

    coordinator.start(true, jobs);
    EXPECT_EQ(coordinator.state(), State::running);
    EXPECT_TRUE(ran.isEmpty()) << "start() returns before the first job runs";
    waitUntilIdle();

    EXPECT_EQ(coordinator.state(), State::completed);
    EXPECT_EQ(ran, (QStringList{"存储维护", "连接与更新检查", "自动备份"}));
    EXPECT_EQ(appLines(), (QStringList{"启动任务 存储维护：1.500000 ms", "启动任务 连接与更新检查：0.250000 ms",
                                       "启动任务 自动备份：12.000000 ms"}));

    coordinator.start(true, jobs);
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator.state(), State::completed);
    EXPECT_EQ(ran.size(), 3) << "a completed coordinator ignores later starts";

    // A reset acts on a cancelled coordinator. On a completed one it answers false and leaves the
    // state as it was.
    const QFuture<bool> reset = coordinator.resetAfterCancellation();
    waitFor(reset);
    EXPECT_FALSE(reset.result());
    EXPECT_EQ(coordinator.state(), State::completed);
}

TEST_F(StartupCoordinatorTest, EmptyListCompletesSilently)
{
    coordinator.start(true, {});
    waitUntilIdle();
    EXPECT_EQ(coordinator.state(), State::completed);
    EXPECT_TRUE(appLines().isEmpty());
}

TEST_F(StartupCoordinatorTest, FailingJobIsLoggedTimedAndPassedOver)
{
    coordinator.start(true, {failingJob(QStringLiteral("自动备份"), QStringLiteral("磁盘已满")), job(QStringLiteral("下一个"))});
    waitUntilIdle();

    EXPECT_EQ(coordinator.state(), State::completed);
    EXPECT_EQ(ran, (QStringList{"自动备份", "下一个"}));
    // The error's text is a private value: shown only where ZAVELO_LOG_PRIVATE=1.
    const QString privateText = Logger::privateValue(QStringLiteral("磁盘已满"));
    // The expected text goes through the same function as the logged one, so the comparison holds
    // with either setting.
    EXPECT_EQ(log.lines(QtCriticalMsg), QStringList{"com.corvane.Zavelo.app: 启动任务 自动备份 失败：" + privateText});
    const QStringList lines = appLines();
    // The failure line is in the "app" category too and comes first, so the two times are at
    // indexes 1 and 2.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], "启动任务 自动备份：2.000000 ms");
    EXPECT_EQ(lines[2], "启动任务 下一个：1.500000 ms");
}

TEST_F(StartupCoordinatorTest, FailureCarriedByTheFutureCountsLikeAThrow)
{
    QPromise<void> promise;
    coordinator.start(true, {{QStringLiteral("异步"), [&](const CancellationToken &) { return promise.future(); }},
                             job(QStringLiteral("之后"))});
    // Lets the job hand over its future while that is still unfinished, so the error arrives later
    // through the promise and not as a throw from the call.
    QCoreApplication::processEvents();
    promise.start();
    promise.setException(std::make_exception_ptr(TestError(QStringLiteral("连接失败"))));
    // The future counts as finished only after finish(); storing the exception is not enough.
    promise.finish();
    waitUntilIdle();

    EXPECT_EQ(coordinator.state(), State::completed);
    EXPECT_EQ(ran, QStringList{"之后"});
    EXPECT_EQ(log.lines(QtCriticalMsg).size(), 1);
}

TEST_F(StartupCoordinatorTest, CancellationErrorFromAJobEndsTheRunWithoutLogging)
{
    coordinator.start(true, {{QStringLiteral("维护"),
                              [](const CancellationToken &) -> QFuture<void> { throw CancellationError(); }},
                             job(QStringLiteral("之后"))});
    waitUntilIdle();

    // Unlike another error, a cancellation stops the jobs that follow, and the job that threw it
    // gets no time line either.
    EXPECT_EQ(coordinator.state(), State::cancelled);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(appLines().isEmpty());
}

TEST_F(StartupCoordinatorTest, CancelBeforeStartBlocksUntilReset)
{
    const QList<StartupCoordinator::Job> jobs{job(QStringLiteral("A"))};
    coordinator.cancel();
    EXPECT_EQ(coordinator.state(), State::cancelled);
    coordinator.start(true, jobs);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.isEmpty());

    // No job is running, so the reset has nothing to wait for and puts the coordinator back to
    // waiting, ready for the same list.
    const QFuture<bool> reset = coordinator.resetAfterCancellation();
    waitFor(reset);
    EXPECT_TRUE(reset.result());
    EXPECT_EQ(coordinator.state(), State::waitingForContent);

    coordinator.start(true, jobs);
    waitUntilIdle();
    EXPECT_EQ(ran, QStringList{"A"});
}

TEST_F(StartupCoordinatorTest, CancelDuringAJobLetsItFinishAndStopsTheRest)
{
    // The first job stays unfinished until the test finishes this promise, which holds the run
    // open for the cancel and the reset.
    QPromise<void> first;
    bool firstSawCancellation = false;
    const QList<StartupCoordinator::Job> jobs{
        {QStringLiteral("第一"),
         [&](const CancellationToken &token) {
             ran.append(QStringLiteral("第一"));
             token.onCancel([&] { firstSawCancellation = true; });
             return first.future();
         }},
        job(QStringLiteral("第二")), job(QStringLiteral("第三"))};
    coordinator.start(true, jobs);
    // Waits for `ran` and not for the state, which is running before the first job has been
    // called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.isEmpty(); }, 10000));

    coordinator.cancel();
    EXPECT_EQ(coordinator.state(), State::cancelled);
    // Checked without turning the event loop: the token's callback has run by the time cancel()
    // returns.
    EXPECT_TRUE(firstSawCancellation);

    const QFuture<bool> reset = coordinator.resetAfterCancellation();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reset.isFinished()) << "the reset waits for the running job";

    // The clock moves after the job function has returned, so the logged 3 ms show that a job is
    // timed until its future finishes.
    now += 3ms;
    first.start();
    first.finish();
    waitFor(reset);
    EXPECT_TRUE(reset.result());
    EXPECT_EQ(coordinator.state(), State::waitingForContent);
    EXPECT_EQ(ran, QStringList{"第一"});
    EXPECT_EQ(appLines(), QStringList{"启动任务 第一：3.000000 ms"});

    ran.clear();
    coordinator.start(true, jobs.mid(1));
    waitUntilIdle();
    EXPECT_EQ(ran, (QStringList{"第二", "第三"})) << "a re-armed coordinator runs its jobs again";
}

TEST(StartupCoordinatorBackgroundTest, ReturnsTheValueOrTheErrorOfTheWork)
{
    const CancellationToken token;
    const QFuture<int> value = StartupCoordinator::background(token, [] { return 42; });
    waitFor(value);
    EXPECT_EQ(value.result(), 42);

    QFuture<void> failure = StartupCoordinator::background(token, [] { throw TestError(QStringLiteral("坏了")); });
    waitFor(failure);
    try {
        // The future has already finished; this call rethrows the work's stored error on the
        // test's thread.
        failure.waitForFinished();
        FAIL() << "the work's error reaches the caller";
    } catch (const TestError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("坏了"));
    }
}

TEST(StartupCoordinatorBackgroundTest, CancellingTheTokenReachesWorkThatChecks)
{
    struct Case {
        const char *name;
        bool checks;
    };
    for (const Case &c : {Case{"checks", true}, Case{"never checks", false}}) {
        SCOPED_TRACE(c.name);
        const CancellationToken token;
        std::atomic<bool> started = false;
        std::atomic<bool> release = false;
        // The two flags fix the order: the work reports its start, then spins until the token has
        // been cancelled, so its check cannot come before the request. Work that does not check
        // still delivers its 7.
        QFuture<int> future = StartupCoordinator::background(token, [&, checks = c.checks] {
            started = true;
            while (!release)
                QThread::yieldCurrentThread();
            if (checks)
                CancellationError::throwIfRequested();
            return 7;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
        token.cancel();
        release = true;
        waitFor(future);
        if (c.checks)
            EXPECT_THROW(future.waitForFinished(), CancellationError);
        else
            EXPECT_EQ(future.result(), 7);
    }
}

TEST(StartupCoordinatorBackgroundTest, WaitingForBackgroundWorkReturnsOnceItHasEnded)
{
    const CancellationToken token;
    std::atomic<bool> started = false;
    std::atomic<bool> ended = false;
    // The future is dropped, so waitForBackgroundWork() has to find the work without it. The
    // lambda uses locals by reference and must end before the test returns.
    StartupCoordinator::background(token, [&] {
        started = true;
        while (!QThread::currentThread()->isInterruptionRequested())
            QThread::yieldCurrentThread();
        // Set last, so finding it true after the wait shows that the work ran to its end.
        ended = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    token.cancel();
    StartupCoordinator::waitForBackgroundWork();
    EXPECT_TRUE(ended);
}

} // namespace
