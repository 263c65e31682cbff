/*
 * Drives the month model without a view: which month it shows, when it computes, where the index
 * is read and how an export ends. Each test passes in its own memos, date, executor and file
 * chooser through Services. Jobs mostly wait in a HeldExecutor until the test runs them, so a test
 * can look at the model before a result or let results arrive out of order; one test uses a real
 * thread pool instead. Results are awaited with QTRY_VERIFY, which keeps the event loop turning.
 */
#include "Browser/MonthOverview/MonthOverviewModel.h"
#include "Core/Concurrency/ThreadPoolExecutor.h"
#include "OverviewEntries.h"
#include "support/HeldExecutor.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

const QDate today(2026, 3, 17);

// The two March memos share a tag on different days, which makes 读书 a thread; the February memo
// has to stay out of everything March shows or exports.
QList<MemoEntry> twoMonths()
{
    return {
        overviewEntry(QDate(2026, 3, 7), 2, "三月的第二条", {"读书"}, "10:00"),
        overviewEntry(QDate(2026, 3, 2), 1, "三月的第一条", {"读书"}, "09:00"),
        overviewEntry(QDate(2026, 2, 20), 1, "二月的一条", {}, "08:00"),
    };
}

// Services keeps the addresses of the executor and the chooser, so a test declares both before its
// model and they outlive it. Tests that never export leave the chooser null.
MonthOverviewModel::Services servicesWith(WorkExecutor &executor, ScriptedSaveFileChooser *chooser = nullptr)
{
    MonthOverviewModel::Services services;
    services.entries = [] { return twoMonths(); };
    services.executor = &executor;
    services.today = [] { return today; };
    services.saveChooser = chooser;
    return services;
}

} // namespace

TEST(MonthOverviewModel, ComputesOffTheCallerAndDropsAMonthNoLongerShown)
{
    HeldExecutor executor;
    MonthOverviewModel model(servicesWith(executor));
    model.showCurrentMonth();
    EXPECT_FALSE(model.overview()) << "nothing until the month is computed";
    model.shiftMonth(-1);
    // Paging does not take back the March job: job 0 is March and job 1 February, and the test
    // finishes them in reverse.
    ASSERT_EQ(executor.count(), 2);

    executor.run(1); // February, shown now
    QTRY_VERIFY(model.overview().has_value());
    EXPECT_EQ(model.overview()->month, 2);
    EXPECT_EQ(model.overview()->totalMemos, 1);

    executor.run(0); // March, no longer shown
    // There is no change to wait for here, so the events are pumped by hand to give a late March
    // result the chance to arrive before the month is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.overview()->month, 2);
    EXPECT_EQ(model.monthTitle(), "2026 年 2 月");
}

TEST(MonthOverviewModel, PagesMonthsAndStartsAtTheCurrentMonthWhenShownAgain)
{
    HeldExecutor executor;
    MonthOverviewModel model(servicesWith(executor));
    model.showCurrentMonth();
    // From March 2026 this goes through February and January to December 2025, so the year has to
    // change as well.
    for (int i = 0; i < 3; ++i)
        model.shiftMonth(-1);
    EXPECT_EQ(model.monthTitle(), "2025 年 12 月");
    EXPECT_EQ(model.daysInMonth(), 31);

    const qsizetype started = executor.count();
    model.goToCurrentMonth();
    EXPECT_EQ(model.monthTitle(), "2026 年 3 月");
    model.goToCurrentMonth();
    // Of the two calls only the first changes the month, from December to March, so exactly one
    // job is added.
    EXPECT_EQ(executor.count(), started + 1) << "the month already shown is not computed again";

    model.shiftMonth(2);
    model.showCurrentMonth();
    EXPECT_EQ(model.monthAnchor(), QDate(2026, 3, 1));
    // One more job comes from paging to May and another from showCurrentMonth(), on top of the one
    // counted above.
    EXPECT_EQ(executor.count(), started + 3) << "showing the screen computes afresh";
}

TEST(MonthOverviewModel, ReadsTheIndexOnlyOffTheMainThread)
{
    const TempRoot root;
    ScriptedSaveFileChooser chooser;
    chooser.answer = root.path() + "/Zavelo_2026-03.md";
    ThreadPoolExecutor pool;
    // The counters are atomic because the entries callback runs on pool threads while the test
    // reads them from the main one.
    std::atomic<int> mainThreadReads = 0;
    std::atomic<int> reads = 0;
    MonthOverviewModel::Services services = servicesWith(pool, &chooser);
    QThread *mainThread = QThread::currentThread();
    services.entries = [&] {
        ++reads;
        mainThreadReads += QThread::currentThread() == mainThread;
        return twoMonths();
    };
    MonthOverviewModel model(std::move(services));
    model.showCurrentMonth();
    QTRY_VERIFY(model.overview().has_value());
    model.exportMonth(nullptr);
    QTRY_VERIFY(!model.isExporting());
    // One read is for the overview and one for the export, which fetches the entries again instead
    // of reusing the first list.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(mainThreadReads, 0);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].proposedName, "Zavelo_2026-03.md");
    QFile written(*chooser.answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString markdown = QString::fromUtf8(written.readAll());
    // The entries are handed over latest first, March 7 before March 2, and the file has to turn
    // them into reading order.
    EXPECT_LT(markdown.indexOf("三月的第一条"), markdown.indexOf("三月的第二条"));
    EXPECT_FALSE(markdown.contains("二月的一条"));
}

TEST(MonthOverviewModel, ExportReportsOnlyAFailedWrite)
{
    const TempRoot root;
    // An ordinary file stands where the second case needs a folder, so opening a path below it
    // cannot succeed.
    QFile blocker(root.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No answer from the chooser means the export was called off, which is no error; only the path
    // under a file has to report one.
    const struct {
        std::optional<QString> answer;
        bool fails;
    } cases[] = {
        {std::nullopt, false},
        {root.path() + "/file/under-a-file.md", true},
        {root.path() + "/ok.md", false},
    };
    for (const auto &c : cases) {
        HeldExecutor executor;
        ScriptedSaveFileChooser chooser;
        chooser.answer = c.answer;
        MonthOverviewModel model(servicesWith(executor, &chooser));
        model.showCurrentMonth();
        executor.runAll();
        QTRY_VERIFY(model.overview().has_value());
        model.exportMonth(nullptr);
        // The export's work waits in the held executor too, so it needs a run of its own before
        // isExporting() can turn false.
        executor.runAll();
        QTRY_VERIFY(!model.isExporting());
        EXPECT_EQ(model.exportError().has_value(), c.fails);
        if (c.fails) {
            EXPECT_TRUE(model.exportError()->startsWith("写入失败：")) << model.exportError()->toStdString();
            // Being longer than the prefix means that some reason follows it.
            EXPECT_GT(model.exportError()->size(), QStringLiteral("写入失败：").size());
            model.clearExportError();
            EXPECT_FALSE(model.exportError());
        }
    }
}

TEST(MonthOverviewModel, SummaryAndFoldsFollowTheMonth)
{
    HeldExecutor executor;
    MonthOverviewModel model(servicesWith(executor));
    model.showCurrentMonth();
    executor.runAll();
    QTRY_VERIFY(model.overview().has_value());
    model.composeSummary();
    // Only March counts: memos on the 2nd and the 7th give 2 days and 2 memos, and 读书 is on both
    // days.
    EXPECT_EQ(model.summary(), "2 天、2 条笔记，主要围绕：读书。");
    model.toggleThread("读书");
    model.toggleAnomalies();
    // February's job is never run here, so what follows holds as soon as the month changes, before
    // any new result.
    model.shiftMonth(-1);
    EXPECT_FALSE(model.summary()) << "a new month drops the sentence";
    EXPECT_EQ(model.expandedThread(), "读书") << "folds are kept across months";
    EXPECT_TRUE(model.showAnomalies());
    model.toggleThread("读书");
    EXPECT_FALSE(model.expandedThread());
}
