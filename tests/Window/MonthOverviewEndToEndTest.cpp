/*
 * Seeds a temporary root with three memos of one tag on the first two days of the current month,
 * then drives a real window by mouse clicks from sidebar entry to thread row to memo row. Widgets
 * are found by title, object name or label text and then clicked, so each step needs the widgets
 * that the step before it opened. The controller, the view model's date and the day feed are
 * checked at the end.
 */
#include "Browser/MonthOverview/MonthOverviewView.h"
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Core/MemoRowKey.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Window/ContentView.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fatal assertions need a function returning void and leave only this function, so after a failure
// here the caller runs on to its own next check.
void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The open thread's row of the memo with that text.
QAbstractButton *entryRow(QWidget *overview, const QString &text)
{
    // A null result means "not there yet" to the caller, which polls this until the opened thread
    // has a visible row whose label equals the whole text.
    for (auto *row : overview->findChildren<QAbstractButton *>()) {
        if (!row->objectName().startsWith(QStringLiteral("threadEntry:")) || !row->isVisible())
            continue;
        for (const QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == text)
                return row;
    }
    return nullptr;
}

Memo taggedMemo(int seqNumber, const QString &body)
{
    Memo memo = StorageTestKit::memo(seqNumber, body);
    memo.tags = QStringList{QStringLiteral("读书")};
    return memo;
}

// 本月俯瞰 in the sidebar opens the month; a memo of a tag thread leaves the overview for the
// feed on that memo's day, with that memo as the row to bring into view.
TEST(MonthOverviewEndToEndTest, AThreadMemoOpensItsDayTargetingThatMemo)
{
    usePrivateUserDefaults();
    TempRoot root;
    const QDate today = QDate::currentDate();
    // Every month has a 1st and a 2nd, so the memos fall in the current month whatever day the
    // test runs.
    const QDate first(today.year(), today.month(), 1);
    const QDate second = first.addDays(1);
    StorageTestKit::put(root, first, taggedMemo(1, QStringLiteral("第一天读的书")));
    // Number 1 is used on both days, so a memo is told apart only by day and number together.
    StorageTestKit::put(root, second, taggedMemo(1, QStringLiteral("第二天读的书")));
    StorageTestKit::put(root, second, taggedMemo(2, QStringLiteral("第二天又读了一章")));
    {
        // This scope ends the scene and then the app before the user defaults are set up again
        // below, while the root still exists.
        ZaveloApp app(DiskPaths(root.path()), true);
        WindowScene scene(app);
        scene.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));
        ContentView *content = scene.window().content();
        MainWindowController &controller = content->controller();

        SidebarEntryRow *overviewEntry = nullptr;
        for (auto *row : content->sidebarColumn()->findChildren<SidebarEntryRow *>())
            if (row->title() == QStringLiteral("本月俯瞰"))
                overviewEntry = row;
        click(overviewEntry);
        ASSERT_EQ(controller.detail(), MainWindowController::Detail::overview);
        auto *overview = qobject_cast<MonthOverviewView *>(content->currentDetailPage());
        ASSERT_NE(overview, nullptr);

        QAbstractButton *thread = nullptr;
        // The predicate also stores the pointer it finds, which is what gets clicked next.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (thread = overview->findChild<QAbstractButton *>(QStringLiteral("threadRow:读书"))); },
            10000));
        click(thread);
        QAbstractButton *memo = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (memo = entryRow(overview, QStringLiteral("第二天又读了一章"))); }, 10000));
        click(memo);

        EXPECT_EQ(controller.detail(), MainWindowController::Detail::dayFeed);
        EXPECT_EQ(controller.targetMemoKey(), MemoRowKey::make(second, 2));
        EXPECT_EQ(app.viewModel().selectedDate(), second);
        auto *feed = content->findChild<DayFeedView *>();
        ASSERT_NE(feed, nullptr);
        // Two rows are the second day's memos; the first day's would make three.
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed->controller().rowCount() == 2; }, 10000));
    }
    usePrivateUserDefaults();
}

} // namespace
