/*
 * Tests how memo files written from outside are noticed, on three levels: the path filter alone,
 * the monitor's start, retry and delay logic, and the real watcher on a temporary folder. The
 * monitor tests replace the event stream with a fake and the time with a clock moved by hand: a
 * test passes a batch to the captured handler, moves the clock and counts the calls. The watcher
 * tests go the whole way from a file on disk to a NotificationCenter observer and wait in a
 * running event loop. Both kinds recognise a successful start by its log line.
 */
#include "Core/Storage/DataDirWatcher.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/ExternalWriteMonitor.h"
#include "support/LogCapture.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Searched for as a substring of the info lines. If the logged wording changes, the start counts
// drop to zero and the SetUp of the real watcher runs into its time limit.
const QString startMessage = QStringLiteral("数据目录监听已启动：外部写入 901-999 段将实时刷新");

qsizetype startsLogged(const LogCapture &log)
{
    return log.lines(QtInfoMsg).filter(startMessage).size();
}

TEST(DataDirWatcherFilter, AcceptsMemoNumbers901To999AnywhereUnderTheRootOnly)
{
    TempRoot base;
    // A sibling of the root with a valid memo number, so the two cases that point here can fail on
    // their location alone. It is also the one case file that exists: the accepted paths name
    // files never created, so the filter must not depend on finding them.
    base.write(QStringLiteral("outside/950.md"), QByteArray());
    QDir().mkpath(base.filePath(QStringLiteral("root/2024-03-05")));
    const QString root = DataDirWatcher::canonical(base.filePath(QStringLiteral("root")));

    struct Case {
        QString path; // relative to the root unless absolute
        bool watched;
    };
    // The number is judged by value, not by spelling: 0950 and +950 both read as 950 and pass,
    // while 900 and 1000 lie just outside the range. The long row of nines fits no 64-bit integer
    // and has to be refused, not wrapped or cut down into the range.
    const QList<Case> cases = {
        {QStringLiteral("2024-03-05/950.md"), true},
        {QStringLiteral("2024-03-05/901.md"), true},
        {QStringLiteral("999.md"), true},
        {QStringLiteral(".trash/deep/folder/920.md"), true},
        {QStringLiteral("0950.md"), true},
        {QStringLiteral("+950.md"), true},
        {QStringLiteral("2024-03-05/900.md"), false},
        {QStringLiteral("2024-03-05/1000.md"), false},
        {QStringLiteral("2024-03-05/001.md"), false},
        {QStringLiteral("-950.md"), false},
        {QStringLiteral("abc.md"), false},
        {QStringLiteral(".md"), false},
        {QStringLiteral("950.MD"), false},
        {QStringLiteral("950.md.txt"), false},
        {QStringLiteral("95 0.md"), false},
        {QStringLiteral("++950.md"), false},
        {QStringLiteral("99999999999999999999999.md"), false},
        {QStringLiteral("950"), false},
        {base.filePath(QStringLiteral("outside/950.md")), false},
        // Resolves to a file outside the root.
        {QStringLiteral("../outside/950.md"), false},
    };
    for (const Case &c : cases) {
        // Joined as plain text, so the "../" case reaches the filter unresolved and the filter
        // itself has to find out where it leads.
        const QString path = QDir::isAbsolutePath(c.path) ? c.path : root + QLatin1Char('/') + c.path;
        EXPECT_EQ(DataDirWatcher::isWatchedMemoPath(path, root), c.watched) << c.path.toStdString();
    }
}

// Stands in for the event stream: opening fails while `failuresLeft` lasts; an open
// stream is a plain object whose batches the test delivers itself.
struct FakeStreams {
    // The returned function keeps a pointer to this object, so the object must stay in place and
    // outlive whoever holds the opener. A null stream is how a failed opening is reported.
    ExternalWriteMonitor::StreamOpener opener()
    {
        return [this](InotifyEventStream::Handler onBatch) -> std::unique_ptr<QObject> {
            // Failed openings count as well, so attempts gives the number of tries, not of
            // streams.
            ++attempts;
            if (failuresLeft > 0) {
                --failuresLeft;
                return nullptr;
            }
            deliver = std::move(onBatch);
            auto stream = std::make_unique<QObject>();
            // The caller owns the stream. The QPointer turns null by itself once the stream is
            // destroyed, which is how the tests see that it was dropped.
            live = stream.get();
            return stream;
        };
    }

    int attempts = 0;
    int failuresLeft = 0;
    InotifyEventStream::Handler deliver;
    QPointer<QObject> live;
};

// The monitor with the real timing values on a clock the test moves.
class ExternalWriteMonitorTest : public ::testing::Test {
protected:
    // The times used in the tests below rest on the default Timing: 800 ms from the first batch to
    // the call and 30 s between attempts to open.
    ExternalWriteMonitorTest()
        : monitor(std::make_unique<ExternalWriteMonitor>(rootPath, DataDirWatcher::Timing{}, streams.opener(),
                                                         clock.scheduler(), [this] { ++calls; }))
    {
    }

    // Uses the handler stored by the last successful opening. That handler stays stored after its
    // stream is gone, hence the check for a live stream before the call.
    void deliver(const QStringList &names, bool overflowed = false)
    {
        InotifyEventStream::Batch batch{{}, overflowed};
        for (const QString &name : names)
            batch.paths.append(rootPath + QLatin1Char('/') + name);
        // A failure here leaves this helper, not the calling test, which goes on with the failure
        // recorded.
        ASSERT_TRUE(streams.live) << "no stream is running";
        streams.deliver(batch);
    }

    void deliverMemo() { deliver({QStringLiteral("2024-03-05/950.md")}); }

    const QString rootPath = QStringLiteral("/nonexistent/zavelo-root");
    LogCapture log;
    ManualScheduler clock;
    FakeStreams streams;
    int calls = 0;
    // Declared last: it is built from the members above and destroyed before the streams and the
    // counter that its functions point into.
    std::unique_ptr<ExternalWriteMonitor> monitor;
};

TEST_F(ExternalWriteMonitorTest, ABatchCountsWhenItHoldsAWatchedMemoFileOrOverflowed)
{
    struct Case {
        const char *what;
        QStringList names;
        bool overflowed;
        bool counts;
    };
    const QList<Case> cases = {
        {"watched file", {QStringLiteral("2024-03-05/950.md")}, false, true},
        {"watched file after others", {QStringLiteral("2024-03-05/001.md"), QStringLiteral("901.md")}, false, true},
        {"overflow without paths", {}, true, true},
        {"overflow with other paths", {QStringLiteral("2024-03-05/900.md")}, true, true},
        {"other names only",
         {QStringLiteral("2024-03-05/900.md"), QStringLiteral("1000.md"), QStringLiteral("950.txt"),
          QStringLiteral("2024-03-05")},
         false, false},
        {"nothing", {}, false, false},
    };
    monitor->start();
    for (const Case &c : cases) {
        const int before = calls;
        deliver(c.names, c.overflowed);
        EXPECT_EQ(clock.pendingCount(), c.counts ? 1 : 0) << c.what;
        // Letting the delay run out also clears the pending call, so the next case starts with an
        // empty clock.
        clock.advance(800ms);
        EXPECT_EQ(calls - before, c.counts ? 1 : 0) << c.what;
    }
}

// Later batches do not restart the delay. They come at 0, 300 and 799 ms and the call at 800 ms; a
// delay counted from the last batch would put it at 1599 ms.
TEST_F(ExternalWriteMonitorTest, ABurstGivesOneCallExactlyTheFireDelayAfterItsFirstBatch)
{
    monitor->start();
    deliverMemo();
    clock.advance(300ms);
    deliverMemo();
    clock.advance(499ms);
    deliver({}, true);
    EXPECT_EQ(calls, 0);
    clock.advance(1ms);
    EXPECT_EQ(calls, 1);
    // A separate timer armed by one of the later batches would show up as a second call in this
    // time.
    clock.advance(10s);
    EXPECT_EQ(calls, 1);

    // The first relevant batch after the call arms the next one.
    deliverMemo();
    clock.advance(799ms);
    EXPECT_EQ(calls, 1);
    clock.advance(1ms);
    EXPECT_EQ(calls, 2);
}

TEST_F(ExternalWriteMonitorTest, StopDropsTheStreamAndThePendingCallAndStartOpensAFreshOne)
{
    monitor->start();
    deliverMemo();
    clock.advance(400ms);
    monitor->stop();
    EXPECT_FALSE(streams.live);
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(1min);
    EXPECT_EQ(calls, 0);

    // The batch from before the stop is lost, not carried over: after a new batch and its delay,
    // calls is 1 and not 2.
    monitor->start();
    EXPECT_EQ(streams.attempts, 2);
    EXPECT_EQ(startsLogged(log), 2);
    deliverMemo();
    clock.advance(800ms);
    EXPECT_EQ(calls, 1);
}

TEST_F(ExternalWriteMonitorTest, DestructionDropsTheStreamAndThePendingCall)
{
    monitor->start();
    deliverMemo();
    // The destructor has to clean up as stop() does, since a timer left on the clock would call
    // into a destroyed monitor.
    monitor.reset();
    EXPECT_FALSE(streams.live);
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(1min);
    EXPECT_EQ(calls, 0);
}

TEST_F(ExternalWriteMonitorTest, StartWhileRunningOpensNoSecondStream)
{
    monitor->start();
    monitor->start();
    EXPECT_EQ(streams.attempts, 1);
    EXPECT_EQ(startsLogged(log), 1);
}

// With two failures the attempts fall at 0 s, 30 s and 60 s, and the third succeeds.
TEST_F(ExternalWriteMonitorTest, AFailedSetUpIsTriedAgainEveryRetryIntervalAndLoggedOnlyOnSuccess)
{
    streams.failuresLeft = 2;
    monitor->start();
    EXPECT_EQ(streams.attempts, 1);
    clock.advance(29999ms);
    EXPECT_EQ(streams.attempts, 1);
    clock.advance(1ms);
    EXPECT_EQ(streams.attempts, 2);
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_EQ(startsLogged(log), 0);

    clock.advance(30s);
    EXPECT_EQ(streams.attempts, 3);
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_EQ(startsLogged(log), 1);
    // Success arms no further retry. The batch below then shows that a stream opened late works
    // like one opened at once.
    EXPECT_EQ(clock.pendingCount(), 0);

    deliverMemo();
    clock.advance(800ms);
    EXPECT_EQ(calls, 1);
}

TEST_F(ExternalWriteMonitorTest, StartWhileWaitingForARetryTriesAtOnceAndDropsThatRetry)
{
    streams.failuresLeft = 1;
    monitor->start();
    clock.advance(10s);
    monitor->start();
    EXPECT_EQ(streams.attempts, 2);
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_EQ(clock.pendingCount(), 0);
    // Passes the moment 30 s after the first attempt, when the replaced retry would have been due.
    clock.advance(1min);
    EXPECT_EQ(streams.attempts, 2);
    EXPECT_EQ(startsLogged(log), 1);
}

TEST_F(ExternalWriteMonitorTest, StopCancelsAPendingRetry)
{
    streams.failuresLeft = 1;
    monitor->start();
    monitor->stop();
    EXPECT_EQ(clock.pendingCount(), 0);
    // Ten retry intervals, in which a surviving retry would have raised the attempts above 1.
    clock.advance(5min);
    EXPECT_EQ(streams.attempts, 1);
    EXPECT_FALSE(monitor->isRunning());
}

// The real watcher on a real folder: each test waits only for an event to arrive.
class DataDirWatcherTest : public ::testing::Test {
protected:
    // Short durations so a test takes fractions of a second; the events are still real.
    static constexpr DataDirWatcher::Timing fast{100ms, 300ms, 200ms};

    void SetUp() override
    {
        QCoreApplication::processEvents(); // nothing left over from an earlier watcher
        NotificationCenter::shared().observe(NotificationNames::externalMemoWritten, &context,
                                             [this](const Notification &) {
                                                 calls.append(sinceWrite.elapsed());
                                                 threads.append(QThread::currentThread());
                                             });
        // The callback posts the notification observed above. The observer is in place before the
        // start, so no early call is missed.
        watcher = std::make_unique<DataDirWatcher>(DiskPaths(root.path()), DataDirWatcher::postExternalMemoWritten(),
                                                   fast);
        watcher->start();
        // Writes made before the stream runs would go unseen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return startsLogged(log) == 1; }, 5000));
    }

    void writeFromOutside(const QString &relative)
    {
        // Started before the write, so the measured time includes it. Started afterwards, the
        // stopwatch could show less than the lower bound that the latency test checks.
        sinceWrite.start();
        root.write(relative, QByteArrayLiteral("---\ntime: \"09:30\"\n---\n\nfrom outside\n"));
    }

    bool waitForCalls(qsizetype count)
    {
        // Waiting keeps the event loop running, without which nothing would reach the main thread.
        // More calls than asked for are accepted, so a write that leads to several does no harm.
        return QTest::qWaitFor([&] { return calls.size() >= count; }, 5000);
    }

    TempRoot root;
    LogCapture log;
    QObject context;
    QElapsedTimer sinceWrite;
    QList<qint64> calls;
    QList<QThread *> threads;
    // Declared last, so it is destroyed while the folder, the log and the lists filled by the
    // observer still exist.
    std::unique_ptr<DataDirWatcher> watcher;
};

TEST_F(DataDirWatcherTest, AMemoFileWrittenFromOutsideReachesTheMainThreadAfterLatencyAndFireDelay)
{
    writeFromOutside(QStringLiteral("2024-03-05/950.md"));
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(threads.first(), QCoreApplication::instance()->thread());
    // Timers never fire early: the batch waits its latency, the call its fire delay.
    EXPECT_GE(calls.first(), (fast.latency + fast.fireDelay).count());
}

TEST_F(DataDirWatcherTest, FoldersCreatedAfterStartAreWatched)
{
    // The file follows its folders at once, before a watch could be set on them.
    QDir().mkpath(root.filePath(QStringLiteral("2024-03-06/a/b")));
    // The watcher has to look inside a folder it learns of as well as watch it: the file may be
    // there already, and then no event for it follows.
    writeFromOutside(QStringLiteral("2024-03-06/a/b/950.md"));
    ASSERT_TRUE(waitForCalls(1));

    // Only a watch on the new innermost folder sees this change.
    writeFromOutside(QStringLiteral("2024-03-06/a/b/950.md"));
    EXPECT_TRUE(waitForCalls(2));
}

} // namespace
