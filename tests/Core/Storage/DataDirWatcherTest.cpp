#include "Core/Storage/DataDirWatcher.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/DiskPaths.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString startMessage = QStringLiteral("数据目录监听已启动：外部写入 901-999 段将实时刷新");

// Short durations so a test takes fractions of a second; the events are still real.
const DataDirWatcher::Timing fast{100ms, 300ms, 200ms};
// Long enough for a batch and the call that follows it, with room for a loaded machine.
constexpr int settleMs = 800;

TEST(DataDirWatcherFilter, AcceptsMemoNumbers901To999AnywhereUnderTheRootOnly)
{
    TempRoot base;
    base.write(QStringLiteral("outside/950.md"), QByteArray());
    QDir().mkpath(base.filePath(QStringLiteral("root/2024-03-05")));
    const QString root = DataDirWatcher::canonical(base.filePath(QStringLiteral("root")));

    struct Case {
        QString path; // relative to the root unless absolute
        bool watched;
    };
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
        const QString path = QDir::isAbsolutePath(c.path) ? c.path : root + QLatin1Char('/') + c.path;
        EXPECT_EQ(DataDirWatcher::isWatchedMemoPath(path, root), c.watched) << c.path.toStdString();
    }
}

// Counts externalMemoWritten as observers on the main thread see it.
class DataDirWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::processEvents(); // nothing left over from an earlier watcher
        clock.start();
        NotificationCenter::shared().observe(NotificationNames::externalMemoWritten, &context,
                                             [this](const Notification &) {
                                                 calls.append(clock.elapsed());
                                                 threads.append(QThread::currentThread());
                                             });
    }

    std::unique_ptr<DataDirWatcher> makeWatcher(const QString &root, DataDirWatcher::Timing timing = fast)
    {
        return std::make_unique<DataDirWatcher>(DiskPaths(root), DataDirWatcher::postExternalMemoWritten(), timing);
    }

    qsizetype startsLogged() const { return log.lines(QtInfoMsg).filter(startMessage).size(); }

    // Starts and waits until the stream runs, so that later writes are seen.
    void startAndWait(DataDirWatcher &watcher)
    {
        const qsizetype before = startsLogged();
        watcher.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return startsLogged() > before; }, 5000));
    }

    bool waitForCalls(qsizetype count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return calls.size() >= count; }, timeoutMs);
    }

    TempRoot root;
    LogCapture log;
    QObject context;
    QElapsedTimer clock;
    QList<qint64> calls;
    QList<QThread *> threads;
};

TEST_F(DataDirWatcherTest, OneMemoFileGivesOneCallAboutPointEightSecondsAfterItsBatch)
{
    QDir().mkpath(root.filePath(QStringLiteral("2024-03-05")));
    auto watcher = makeWatcher(root.path(), DataDirWatcher::Timing{});
    startAndWait(*watcher);

    const qint64 writtenAt = clock.elapsed();
    root.write(QStringLiteral("2024-03-05/950.md"), QByteArrayLiteral("---\ntime: \"09:30\"\n---\n\nfrom outside\n"));
    ASSERT_TRUE(waitForCalls(1, 6000));
    const qint64 delay = calls.first() - writtenAt;
    // One second of batching, then 0.8 s of quiet time.
    EXPECT_GE(delay, 1750);
    EXPECT_LE(delay, 4000);
    EXPECT_EQ(threads.first(), QCoreApplication::instance()->thread());

    QTest::qWait(settleMs);
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(DataDirWatcherTest, ABurstOfTenMemoFilesGivesOneCall)
{
    QDir().mkpath(root.filePath(QStringLiteral("2024-03-05")));
    auto watcher = makeWatcher(root.path());
    startAndWait(*watcher);

    for (int number = 901; number <= 910; ++number)
        root.write(QStringLiteral("2024-03-05/%1.md").arg(number), QByteArrayLiteral("x"));
    ASSERT_TRUE(waitForCalls(1));
    QTest::qWait(settleMs);
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(DataDirWatcherTest, OtherNamesGiveNoCallWhileAWatchedOneStillDoes)
{
    QDir().mkpath(root.filePath(QStringLiteral("2024-03-05")));
    auto watcher = makeWatcher(root.path());
    startAndWait(*watcher);

    for (const char *name : {"900.md", "1000.md", "abc.md", ".md", "950.MD", "950.txt", "001.md", "950.md.tmp"})
        root.write(QStringLiteral("2024-03-05/") + QLatin1String(name), QByteArrayLiteral("x"));
    QTest::qWait(settleMs);
    EXPECT_TRUE(calls.isEmpty());

    root.write(QStringLiteral("2024-03-05/950.md"), QByteArrayLiteral("x"));
    EXPECT_TRUE(waitForCalls(1));
}

TEST_F(DataDirWatcherTest, EveryKindOfChangeToAWatchedFileCounts)
{
    root.write(QStringLiteral("2024-03-05/951.md"), QByteArrayLiteral("old"));
    root.write(QStringLiteral("2024-03-05/952.md"), QByteArrayLiteral("old"));
    root.write(QStringLiteral("2024-03-05/953.md"), QByteArrayLiteral("old"));
    auto watcher = makeWatcher(root.path());
    startAndWait(*watcher);

    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const QList<Step> steps = {
        {"created in a hidden folder", [&] { root.write(QStringLiteral(".meta/inbox/960.md"), QByteArrayLiteral("x")); }},
        {"modified", [&] { root.write(QStringLiteral("2024-03-05/951.md"), QByteArrayLiteral("new")); }},
        {"renamed", [&] {
             QFile::rename(root.filePath(QStringLiteral("2024-03-05/952.md")),
                           root.filePath(QStringLiteral("2024-03-05/draft.txt")));
         }},
        {"removed", [&] { QFile::remove(root.filePath(QStringLiteral("2024-03-05/953.md"))); }},
    };
    for (const Step &step : steps) {
        const qsizetype before = calls.size();
        step.act();
        EXPECT_TRUE(waitForCalls(before + 1)) << step.what;
        QTest::qWait(500);
        EXPECT_EQ(calls.size(), before + 1) << step.what;
    }
}

TEST_F(DataDirWatcherTest, FoldersCreatedAfterStartAreWatched)
{
    auto watcher = makeWatcher(root.path());
    startAndWait(*watcher);

    // The file follows its folders at once, before a watch could be set on them.
    QDir().mkpath(root.filePath(QStringLiteral("2024-03-06/a/b")));
    root.write(QStringLiteral("2024-03-06/a/b/950.md"), QByteArrayLiteral("x"));
    ASSERT_TRUE(waitForCalls(1));

    QDir().mkpath(root.filePath(QStringLiteral("2024-03-07")));
    QTest::qWait(settleMs);
    ASSERT_EQ(calls.size(), 1);
    root.write(QStringLiteral("2024-03-07/990.md"), QByteArrayLiteral("x"));
    EXPECT_TRUE(waitForCalls(2));
}

TEST_F(DataDirWatcherTest, StopCancelsThePendingCallAndDestructionIsQuiet)
{
    auto watcher = makeWatcher(root.path(), DataDirWatcher::Timing{50ms, 1000ms, 200ms});
    startAndWait(*watcher);

    root.write(QStringLiteral("950.md"), QByteArrayLiteral("x"));
    QTest::qWait(400); // the batch has come; the call waits its quiet time
    watcher->stop();
    QTest::qWait(1500);
    EXPECT_TRUE(calls.isEmpty());

    root.write(QStringLiteral("951.md"), QByteArrayLiteral("x"));
    watcher.reset();
    QTest::qWait(settleMs);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DataDirWatcherTest, WritesWhileNoStreamRunsAreNeverReported)
{
    root.write(QStringLiteral("950.md"), QByteArrayLiteral("before start"));
    auto watcher = makeWatcher(root.path());
    startAndWait(*watcher);
    QTest::qWait(settleMs);
    EXPECT_TRUE(calls.isEmpty());

    watcher->stop();
    QTest::qWait(100);
    root.write(QStringLiteral("951.md"), QByteArrayLiteral("while stopped"));
    startAndWait(*watcher);
    QTest::qWait(settleMs);
    EXPECT_TRUE(calls.isEmpty());

    root.write(QStringLiteral("952.md"), QByteArrayLiteral("after restart"));
    EXPECT_TRUE(waitForCalls(1));
}

TEST_F(DataDirWatcherTest, ASecondStartWhileRunningMakesNoSecondStream)
{
    auto watcher = makeWatcher(root.path());
    startAndWait(*watcher);
    watcher->start();
    QTest::qWait(500);
    EXPECT_EQ(startsLogged(), 1);
}

TEST_F(DataDirWatcherTest, RetriesUntilTheRootCanBeWatchedAndLogsOnceOnSuccess)
{
    const QString later = root.filePath(QStringLiteral("later"));
    auto watcher = makeWatcher(later);
    watcher->start();
    QTest::qWait(700); // several attempts fail meanwhile
    EXPECT_EQ(startsLogged(), 0);

    QDir().mkpath(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsLogged() == 1; }, 5000));
    root.write(QStringLiteral("later/2024-03-05/950.md"), QByteArrayLiteral("x"));
    EXPECT_TRUE(waitForCalls(1));
    QTest::qWait(500);
    EXPECT_EQ(startsLogged(), 1);
}

TEST_F(DataDirWatcherTest, StopAlsoCancelsAPendingRetry)
{
    const QString later = root.filePath(QStringLiteral("later"));
    auto watcher = makeWatcher(later);
    watcher->start();
    QTest::qWait(100);
    watcher->stop();
    QDir().mkpath(later);
    QTest::qWait(800);
    EXPECT_EQ(startsLogged(), 0);
}

} // namespace
