#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/MainThread.h"
#include "support/HeldExecutor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Runs every job on a thread of its own and returns only once it has ended: the work is
// over before the caller can attach anything to its future.
class FinishedBeforeReturning : public WorkExecutor {
public:
    void post(Job job) override { std::thread(std::move(job)).join(); }
};

QThread *mainThread()
{
    return QCoreApplication::instance()->thread();
}

} // namespace

TEST(Background, RunDeliversTheValueOnTheMainThreadThroughThen)
{
    QObject context;
    QThread *workedOn = nullptr;
    QThread *deliveredOn = nullptr;
    int delivered = 0;
    QFuture<void> done = Background::run([&] {
                             workedOn = QThread::currentThread();
                             return 6;
                         }).then(&context, [&](int value) {
        deliveredOn = QThread::currentThread();
        delivered = value * 7;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
    EXPECT_NE(workedOn, mainThread());
    EXPECT_EQ(deliveredOn, mainThread());
    EXPECT_EQ(delivered, 42);
}

TEST(Background, TheWorksExceptionBecomesTheFuturesAndJobsWaitForTheirExecutor)
{
    HeldExecutor held;
    QFuture<int> failure = Background::run(held, []() -> int { throw std::runtime_error("broken"); });
    QFuture<QString> value = Background::run(held, [] { return QStringLiteral("值"); });
    EXPECT_EQ(held.count(), 2);
    EXPECT_FALSE(failure.isFinished());
    EXPECT_FALSE(value.isFinished());

    held.runAll();
    EXPECT_THROW(failure.waitForFinished(), std::runtime_error);
    EXPECT_EQ(value.result(), QStringLiteral("值"));
}

TEST(Background, RunThenDeliversThroughTheEventQueueEvenWhenTheWorkEndsAtOnce)
{
    FinishedBeforeReturning quick;
    QObject context;
    bool delivered = false;
    QFuture<void> done = Background::runThen(quick, &context, [] { return 1; }, [&](int) { delivered = true; });
    EXPECT_FALSE(delivered) << "never inside the caller";
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(done.isFinished());
}

// A future that has already finished when the continuation is attached: then() alone would
// run it inside the caller.
TEST(Background, ThenLaterDeliversAFinishedFutureThroughTheEventQueueAndDropsItWithItsContext)
{
    FinishedBeforeReturning quick;
    const QFuture<int> finished = Background::run(quick, [] { return 7; });
    ASSERT_TRUE(finished.isFinished());
    QObject context;
    int delivered = 0;
    Background::thenLater(finished, &context, [&](QFuture<int> done) { delivered = done.result(); });
    EXPECT_EQ(delivered, 0) << "never inside the caller";
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 7);

    bool deliveredToGone = false;
    auto gone = std::make_unique<QObject>();
    Background::thenLater(finished, gone.get(), [&](QFuture<int>) { deliveredToGone = true; });
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(deliveredToGone);
}

// One future ends on a worker while it is watched, the next has ended before it is watched:
// each is delivered in the order they ended, as the write results of one save must be.
TEST(Background, ThenLaterDeliversFuturesInTheOrderTheyEnded)
{
    QObject context;
    QList<int> delivered;
    QPromise<int> first;
    first.start();
    Background::thenLater(first.future(), &context, [&](QFuture<int> done) { delivered.append(done.result()); });
    std::thread([&first] {
        first.addResult(1);
        first.finish();
    }).join();
    FinishedBeforeReturning quick;
    Background::thenLater(Background::run(quick, [] { return 2; }), &context,
                          [&](QFuture<int> done) { delivered.append(done.result()); });
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, (QList<int>{1, 2}));
}

TEST(Background, MainThreadPostRunsTheJobOnTheMainThreadAfterQueuedEvents)
{
    QThread *ranOn = nullptr;
    std::thread worker([&] { MainThread::post([&] { ranOn = QThread::currentThread(); }); });
    worker.join();
    EXPECT_EQ(ranOn, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranOn != nullptr; }, 10000));
    EXPECT_EQ(ranOn, mainThread());
}

// The main thread takes the job from the queue without sleeping in the event loop, whose
// wake-up would order the worker's writes before the job on its own: the hand-over alone
// must order them, in a way ThreadSanitizer sees, or the suite under it reports a race.
TEST(Background, MainThreadPostOrdersTheJobAfterWhatThePosterWrote)
{
    std::atomic<bool> posted{false};
    std::string seen;
    std::thread worker([&] {
        std::string built = "written by the worker";
        MainThread::post([&seen, built] { seen = built; });
        posted.store(true, std::memory_order_relaxed);
    });
    while (!posted.load(std::memory_order_relaxed))
        std::this_thread::yield();
    const QDeadlineTimer deadline(10000);
    while (seen.empty() && !deadline.hasExpired())
        QCoreApplication::sendPostedEvents();
    worker.join();
    EXPECT_EQ(seen, "written by the worker");
}
