/*
 * Drives a batch deletion through the real window with mouse clicks, then compares what the window
 * says with what is on disk. Each click depends on the state left by the one before it, from
 * browsing to batch mode to picked rows to the confirmation. Results that arrive on a later turn
 * of the event loop are polled with a limit of ten seconds.
 */
#include "Core/Storage/DayStore.h"
#include "DesignSystem/DSButton.h"
#include "Editor/DayFeed/BatchToolbar.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/DayHeaderView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Window/ContentView.h"
#include "Window/ToastView.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Clicks the middle of a widget after checking that it is visible, since QTest would also deliver
// the click to a hidden one. A failed check leaves only this helper, not the calling test.
void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The feed in the real window on a data root of its own: browse, batch, pick two cards,
// delete, confirm; both memo files go to the trash in one step and the undo toast says so.
TEST(DayFeedWindowTest, BatchDeleteMovesThePickedMemosToTheTrash)
{
    usePrivateUserDefaults();
    TempRoot root;
    const QDate day = QDate::currentDate();
    for (int i = 1; i <= 3; ++i)
        StorageTestKit::put(root, day, StorageTestKit::memo(i, QStringLiteral("第 %1 条").arg(i)));
    {
        // The inner block destroys the scene and then the application, in reverse order of
        // declaration, before the defaults are reset at the end.
        ZaveloApp app(DiskPaths(root.path()), true);
        WindowScene scene(app);
        scene.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));
        auto *feed = scene.window().content()->findChild<DayFeedView *>();
        ASSERT_NE(feed, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed->controller().rowCount() == 3; }, 10000));
        feed->feed()->area()->setAnimated(false);
        // The controller's row count says the memos are loaded; the row widget exists only once
        // the view has built it, so it gets a wait of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed->feed()->memoRow(1) != nullptr; }, 10000));

        DayHeaderView *header = feed->feed()->memoRow(0)->header();
        EXPECT_EQ(header->browseButton()->text(), QStringLiteral("浏览"));
        click(header->browseButton());
        EXPECT_EQ(header->batchButton()->text(), QStringLiteral("批量"));
        click(header->batchButton());
        // The numbers are taken from the rows before anything is deleted, so the test need not
        // assume which memo is shown first.
        const int first = feed->controller().entry(0).memo->seqNumber;
        const int second = feed->controller().entry(1).memo->seqNumber;
        click(feed->feed()->memoRow(0)->selectionLayer());
        click(feed->feed()->memoRow(1)->selectionLayer());
        EXPECT_EQ(feed->batchToolbar()->countText(), QStringLiteral("已选 2 条"));
        click(feed->batchToolbar()->deleteButton());

        QMessageBox *confirmation = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Looked up on each poll, because the message box may not exist yet when the
                // delete click returns.
                confirmation = scene.window().findChild<QMessageBox *>();
                return confirmation && confirmation->isVisible();
            },
            10000));
        EXPECT_EQ(confirmation->text(), QStringLiteral("删除选中的 2 条记录？（进入回收站，可撤销）"));
        QAbstractButton *remove = nullptr;
        // The button is found by its label, so the order of the buttons does not matter.
        for (QAbstractButton *button : confirmation->buttons()) {
            if (button->text() == QStringLiteral("删除"))
                remove = button;
        }
        ASSERT_NE(remove, nullptr);
        remove->click();

        ToastView *toast = scene.window().content()->undoToast();
        ASSERT_TRUE(QTest::qWaitFor([&] { return toast->isPresented(); }, 10000));
        EXPECT_EQ(toast->text(), QStringLiteral("已删除 2 条"));
        // A separate store reads the data root itself, so these checks do not lean on the
        // application's own state.
        const DayStore store{DiskPaths(root.path())};
        QList<int> trashed;
        for (const DayStore::TrashEntry &entry : store.listTrash())
            trashed.append(entry.memo.seqNumber);
        // Both sides are put in ascending order, since neither the trash listing nor the picks
        // promise one: picks 3 and 2 are compared as {2, 3}.
        std::sort(trashed.begin(), trashed.end());
        EXPECT_EQ(trashed, (QList<int>{std::min(first, second), std::max(first, second)}));
        EXPECT_FALSE(store.memoStore().read(day, first).has_value());
        EXPECT_FALSE(store.memoStore().read(day, second).has_value());
        // The feed takes the new timeline on its next turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return feed->controller().rowCount() == 1; }, 10000));
        EXPECT_FALSE(feed->batchToolbar()->isVisible());
    }
    usePrivateUserDefaults();
}

} // namespace
