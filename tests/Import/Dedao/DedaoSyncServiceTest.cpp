/*
 * Runs the note sync against a scripted loopback HTTP server and a temporary memo folder, and
 * checks what reaches the disk, the result and the request log. A run scans for known notes,
 * requests a page, writes its memos, pauses, then follows the cursor. The pauses sit on a manual
 * scheduler, so a test lets one begin, then advances the clock or cancels. Completion is awaited
 * by turning the event loop, because a blocking wait would stop the network replies that the run
 * needs.
 */
#include "Import/Dedao/DedaoSyncService.h"
#include "Core/Concurrency/Background.h"
#include "Core/Network/HttpSession.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DayStore.h"
#include "Import/Dedao/DedaoSyncError.h"
#include "support/HeldExecutor.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds one answer of the note list. has_more follows from nextCursor, so the two cannot
// disagree: std::nullopt makes the last page. All notes share one creation time and therefore land
// on the same day.
QByteArray DedaoSyncServiceTestPage(const QList<QString> &ids, std::optional<QString> nextCursor,
                                    std::optional<int> total = {})
{
    QJsonArray notes;
    for (const QString &id : ids)
        notes.append(QJsonObject{{QStringLiteral("note_id"), id},
                                 {QStringLiteral("content"), QStringLiteral("内容 ") + id},
                                 {QStringLiteral("created_at"), QStringLiteral("2024-03-01 10:00:00")}});
    QJsonObject data{{QStringLiteral("notes"), notes}, {QStringLiteral("has_more"), nextCursor.has_value()}};
    if (nextCursor)
        data.insert(QStringLiteral("next_cursor"), *nextCursor);
    if (total)
        data.insert(QStringLiteral("total"), *total);
    return QJsonDocument(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}}).toJson();
}

class DedaoSyncServiceTest : public ::testing::Test {
protected:
    // The progress callback captures the fixture, so a run must end before the test does. Without
    // an argument the run gets a new token that nobody cancels.
    QFuture<DedaoSyncService::SyncResult> start(const CancellationToken &token = CancellationToken())
    {
        return service.sync(
            DedaoConfig{QStringLiteral("c"), QStringLiteral("k")},
            [this](const DedaoSyncService::SyncProgress &progress) { progressReports.append(progress); }, token);
    }
    // Waits until the run stands in a page pause (or has ended).
    bool waitForPause(const QFuture<DedaoSyncService::SyncResult> &future)
    {
        // True also when the run has ended, so a test that needs the pause itself must check
        // isFinished() afterwards.
        return QTest::qWaitFor([&] { return pauses.pendingCount() == 1 || future.isFinished(); }, 10000);
    }
    int memosOnDisk() const
    {
        int count = 0;
        // Counts through newly made stores rather than the service's own, over all days, so the
        // number is independent of what the run reports.
        for (const QDate &day : DayStore(paths).listAllDates())
            count += static_cast<int>(DayStore(paths).listMemos(day).size());
        return count;
    }

    // Members are built in this order and destroyed in reverse: the client needs the session,
    // server and scheduler, and the service needs the client. Keep each one below what it is built
    // from.
    TempRoot root;
    DiskPaths paths{root.path()};
    LoopbackHttpServer server;
    ManualScheduler pauses;
    HttpSession session;
    DedaoNoteListClient client{session, QUrl(server.url()), pauses.scheduler()};
    // The tests advance the manual clock by this same 1200 ms; change the values together, or the
    // pauses will not run out.
    DedaoSyncService service{DayStore(paths), client, pauses.scheduler(), std::chrono::milliseconds(1200),
                             Background::sharedExecutor()};
    QList<DedaoSyncService::SyncProgress> progressReports;
};

TEST_F(DedaoSyncServiceTest, ThreePagesMakeTwoPausesAndSkipWhatWasWritten)
{
    server.script(
        {{200,
          DedaoSyncServiceTestPage({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("p2"), 5),
          {},
          false},
         {200, DedaoSyncServiceTestPage({QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("p3")), {}, false},
         {200, DedaoSyncServiceTestPage({QStringLiteral("d")}, std::nullopt), {}, false}});
    QFuture<DedaoSyncService::SyncResult> future = start();
    // Three pages have two gaps between them. Each pause must be pending before the clock moves,
    // since advancing earlier would not release a pause scheduled later.
    for (int pause = 0; pause < 2; ++pause) {
        ASSERT_TRUE(waitForPause(future));
        ASSERT_FALSE(future.isFinished());
        pauses.advance(std::chrono::milliseconds(1200));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    const DedaoSyncService::SyncResult result = future.result();
    // Pages of 2, 2 and 1 notes give 5 fetched; "b" comes twice, so 4 are written and 1 is
    // skipped. The total of 5 stands on the first page alone and must survive the later pages
    // without one.
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(result.skipped, 1) << "the same note on two pages is written once";
    EXPECT_EQ(result.total, 5);
    EXPECT_EQ(pauses.pendingCount(), 0) << "no pause after the last page";
    EXPECT_EQ(server.requests()[1].path, "/open/api/v1/resource/note/list?cursor=p2");
    ASSERT_EQ(progressReports.size(), 3);
    EXPECT_EQ(progressReports[2].fetched, 5);
    EXPECT_EQ(memosOnDisk(), 4);
    const QList<Memo> day = DayStore(paths).listMemos(QDate(2024, 3, 1));
    EXPECT_EQ(day.first().source, QStringLiteral("dedao"));
    EXPECT_EQ(day.first().time, QStringLiteral("10:00"));
    EXPECT_EQ(day.first().tags, QStringList{QStringLiteral("得到大脑")});

    // A second run skips every note by its id.
    server.script(
        {{200, DedaoSyncServiceTestPage({QStringLiteral("a"), QStringLiteral("d")}, std::nullopt), {}, false}});
    // A single page without a cursor makes no pause, so the clock needs no advance here.
    QFuture<DedaoSyncService::SyncResult> again = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isFinished(); }, 10000));
    EXPECT_EQ(again.result().written, 0);
    EXPECT_EQ(again.result().skipped, 2);
}

TEST_F(DedaoSyncServiceTest, ACancelDuringAPauseKeepsTheMemosAlreadyWritten)
{
    server.script({{200, DedaoSyncServiceTestPage({QStringLiteral("a")}, QStringLiteral("p2")), {}, false}});
    CancellationToken token;
    QFuture<DedaoSyncService::SyncResult> future = start(token);
    ASSERT_TRUE(waitForPause(future));
    token.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    // waitForFinished() rethrows the exception stored in the future; isFinished() alone would not
    // tell a cancelled run from a successful one.
    EXPECT_THROW(future.waitForFinished(), CancellationError);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(memosOnDisk(), 1);
}

// Cancelled (a quit cancels the sync's token) while a page is written: the memo being
// written is finished, the rest of the page waits for the next sync.
TEST_F(DedaoSyncServiceTest, ACancelWhileAPageIsWrittenStopsBetweenTwoMemos)
{
    server.script({{200,
                    DedaoSyncServiceTestPage({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                             std::nullopt),
                    {},
                    false}});
    CancellationToken token;
    // The store's clock doubles as the trigger: asking it for the time during the first memo's
    // write cancels the run. The lambda holds a copy of the token, so this relies on copies
    // sharing one cancelled state.
    const DayStore cancelling(paths, [token] {
        token.cancel();
        return QDateTime(QDate(2025, 6, 1), QTime(12, 0));
    });
    DedaoSyncService stopping{cancelling, client, pauses.scheduler(), std::chrono::milliseconds(1200),
                              Background::sharedExecutor()};
    QFuture<DedaoSyncService::SyncResult> future =
        stopping.sync(DedaoConfig{QStringLiteral("c"), QStringLiteral("k")}, {}, token);
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_THROW(future.waitForFinished(), CancellationError);
    EXPECT_EQ(memosOnDisk(), 1);
}

// The first request has no cursor and the second sends "same". Getting "same" back must end the
// run there, with two requests made.
TEST_F(DedaoSyncServiceTest, ACursorSentBeforeEndsTheRunInsteadOfPagingForever)
{
    server.script({{200, DedaoSyncServiceTestPage({QStringLiteral("a")}, QStringLiteral("same")), {}, false}});
    QFuture<DedaoSyncService::SyncResult> future = start();
    ASSERT_TRUE(waitForPause(future));
    pauses.advance(std::chrono::milliseconds(1200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    try {
        future.waitForFinished();
        // FAIL() returns from the test rather than throwing, so the catch below does not see it.
        FAIL() << "the run must end with an error";
    } catch (const DedaoSyncError &error) {
        EXPECT_EQ(error.kind(), DedaoSyncError::Kind::badResponse);
    }
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(DedaoSyncServiceTest, IncompleteCredentialsReadAndRequestNothing)
{
    root.write(QStringLiteral("2024-03-01/001.md"), QByteArray("not a memo"));
    QFuture<DedaoSyncService::SyncResult> future =
        service.sync(DedaoConfig{QStringLiteral("c"), QString()}, {}, CancellationToken());
    // Checked with no turn of the event loop in between: the refusal must be complete when sync()
    // returns.
    ASSERT_TRUE(future.isFinished());
    EXPECT_THROW(future.waitForFinished(), DedaoSyncError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DedaoSyncServiceTest, TheScanAndThePagesWritesRunOnTheExecutor)
{
    server.script({{200, DedaoSyncServiceTestPage({QStringLiteral("a")}, std::nullopt), {}, false}});
    HeldExecutor executor;
    DedaoSyncService held{DayStore(paths), client, pauses.scheduler(), std::chrono::milliseconds(1200), executor};
    QFuture<DedaoSyncService::SyncResult> future = held.sync(DedaoConfig{QStringLiteral("c"), QStringLiteral("k")});
    ASSERT_EQ(executor.count(), 1) << "the duplicate scan waits for the executor";
    // Gives a request sent too early the chance to go out; without this turn the empty request log
    // would prove little.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    executor.run(0);
    // With the scan run, the page is fetched and its writes are queued as a second task, which
    // brings the count back to 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return executor.count() == 1; }, 10000));
    EXPECT_EQ(memosOnDisk(), 0) << "the page's writes wait for the executor too";
    executor.run(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_EQ(future.result().written, 1);
    EXPECT_EQ(memosOnDisk(), 1);
}

} // namespace
