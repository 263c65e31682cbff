/*
 * Runs the sidebar inside the real window, with a fresh data root and private user defaults for
 * each test. The first test follows a click from a tag row, and then from a calendar day, to the
 * feed's view model, which must end up with that filter or date. The second shrinks the window
 * until the sidebar scrolls and compares the position of its last row with that of the version
 * badge.
 */
#include "Browser/Sidebar/EntryCalendarView.h"
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarTagTreeView.h"
#include "Browser/Sidebar/SidebarView.h"
#include "Settings/VersionBadge.h"
#include "Window/ContentView.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

// The sidebar in the real window on a data root of its own: a tag row and a calendar day
// each load the feed.
TEST(SidebarWindowTest, ATagAndACalendarDayLoadTheFeed)
{
    // Comes before the application is built, so that it starts on the private defaults.
    usePrivateUserDefaults();
    TempRoot root;
    const QDate today = QDate::currentDate();
    // Picks a neighbouring day in the current month, so the calendar need not be paged to reach
    // it: on the 15th that is the 14th, on the 1st it is the 2nd.
    const QDate earlier = today.addDays(today.day() > 1 ? -1 : 1);
    Memo tagged = StorageTestKit::memo(1, QStringLiteral("读了一章 #读书"));
    tagged.tags = {QStringLiteral("读书")};
    StorageTestKit::put(root, earlier, tagged);
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("今天")));
    {
        ZaveloApp app(DiskPaths(root.path()), true);
        WindowScene scene(app);
        scene.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));
        auto *sidebar = scene.window().content()->findChild<SidebarView *>();
        ASSERT_NE(sidebar, nullptr);
        SidebarModel &model = sidebar->model();
        // The tag tree fills after the window is shown; its single row is the one tag stored
        // above.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.treeModel(TagScope::all).rowCount() == 1; }, 10000));

        model.setExpanded(SidebarModel::Group::allTags, true);
        // Lets the expanded group be laid out before the label's rectangle is read.
        QCoreApplication::processEvents();
        SidebarTagTreeView *tree = sidebar->tree(TagScope::all);
        const QRect row = tree->labelRect(QStringLiteral("读书"));
        ASSERT_FALSE(row.isEmpty());
        // The click goes to the viewport, the widget that receives mouse events in a scrolling
        // view.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
        DayViewModel &feed = app.viewModel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed.currentFilterTag() == QStringLiteral("读书"); }, 10000));

        model.setExpanded(SidebarModel::Group::calendar, true);
        QCoreApplication::processEvents();
        auto *calendar = sidebar->findChild<EntryCalendarView *>();
        ASSERT_NE(calendar, nullptr);
        // The cell's rectangle is empty until the calendar has laid that day out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar->cellRect(earlier).isEmpty(); }, 10000));
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(earlier).center());
        // Choosing a day must also drop the tag filter, or the feed would still show the tag's
        // memos.
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed.selectedDate() == earlier && !feed.currentFilterTag(); }, 10000));
        EXPECT_EQ(model.selectedTag(), std::nullopt);
    }
}

// The version badge sits in the bottom-left corner over the sidebar: the sidebar's last row
// scrolls no further down than just above it, so a click on the row reaches the row.
TEST(SidebarWindowTest, TheLastRowClearsTheVersionBadge)
{
    usePrivateUserDefaults();
    TempRoot root;
    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    // The smallest window, together with the expanded calendar, makes the content taller than the
    // sidebar.
    scene.window().resize(scene.window().minimumSize());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));
    QCoreApplication::processEvents();
    auto *sidebar = scene.window().content()->findChild<SidebarView *>();
    ASSERT_NE(sidebar, nullptr);
    sidebar->model().setExpanded(SidebarModel::Group::calendar, true);
    QCoreApplication::processEvents();
    QWidget *badge = scene.window().centralWidget()->findChild<VersionBadge *>();
    ASSERT_NE(badge, nullptr);
    ASSERT_FALSE(sidebar->entryRows().isEmpty());
    QWidget *last = sidebar->entryRows().last();
    sidebar->verticalScrollBar()->setValue(sidebar->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();

    // Both rectangles are mapped to the window, since the badge and the row have different parents
    // and their own coordinates cannot be compared.
    const QRect badgeArea(badge->mapTo(&scene.window(), QPoint()), badge->size());
    const QRect lastRow(last->mapTo(&scene.window(), QPoint()), last->size());
    ASSERT_TRUE(last->isVisible());
    // Without a scroll range the row might miss the badge merely because the list is short, and
    // the check below would prove nothing.
    EXPECT_GT(sidebar->verticalScrollBar()->maximum(), 0) << "the sidebar scrolls at this height";
    EXPECT_FALSE(lastRow.intersects(badgeArea))
        << "row " << lastRow.y() << "-" << lastRow.bottom() << ", badge from " << badgeArea.y();
}
