/*
 * Writes four memos to disk, starts the application on them, and deletes the tag 项目 through the
 * controls a user would use. Each stage supplies the next one: the tree gives the place to click,
 * the menu opens the confirmation, and its button starts the move. The work goes on after the
 * click returns, so the test polls with a time limit before it reads an outcome. The result is
 * then compared in the files, the tree, the backups and the trash screen.
 */
#include "Browser/Sidebar/SidebarTagTreeView.h"
#include "Browser/Sidebar/SidebarView.h"
#include "Browser/Trash/TrashBrowserView.h"
#include "Core/Storage/DiskPaths.h"
#include "Window/ContentView.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Deleting a tag with its memos through the real window on a data root of its own: the
// sidebar's menu, the confirmation, the trash on disk and the trash screen.
class TagDeletionEndToEndTest : public ::testing::Test {
protected:
    // Runs before the test body builds the application; the destructor repeats it once the body's
    // application and window are gone.
    TagDeletionEndToEndTest() { usePrivateUserDefaults(); }
    ~TagDeletionEndToEndTest() override { usePrivateUserDefaults(); }

    static void waitUntil(const std::function<bool()> &condition, const char *what)
    {
        // qWaitFor handles events while it polls, for up to 20 seconds. A failed ASSERT leaves
        // this helper only, and the test body goes on with its next line.
        ASSERT_TRUE(QTest::qWaitFor(condition, 20000)) << what;
    }

    void putTagged(int seq, const QStringList &tags, const QString &body)
    {
        // The tags are set apart from the body, so a memo can mention a tag in its text without
        // carrying it.
        Memo memo = StorageTestKit::memo(seq, body);
        memo.tags = tags;
        StorageTestKit::put(root, StorageTestKit::day1, memo);
    }

    QStringList trashFolders() const
    {
        // Only folders whose names start with a date and an underscore count, so other folders in
        // .trash do not disturb the number. A missing .trash gives an empty list.
        return QDir(root.filePath(QStringLiteral(".trash")))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)
            .filter(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_")));
    }

    TempRoot root;
};

TEST_F(TagDeletionEndToEndTest, DeletingATagWithItsMemosMovesThemToTheTrash)
{
    // Memos 1 to 3 belong to the tag in three ways: by the tag itself, by a tag below it, and by
    // the body alone. Memo 4 has no link to it and must survive.
    const QString project = QStringLiteral("项目");
    putTagged(1, {project}, QStringLiteral("立项 #项目"));
    putTagged(2, {project + QStringLiteral("/设计")}, QStringLiteral("草图"));
    putTagged(3, {}, QStringLiteral("只在正文里 #项目"));
    putTagged(4, {QStringLiteral("生活")}, QStringLiteral("散步"));

    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    auto *sidebar = scene.window().content()->findChild<SidebarView *>();
    ASSERT_NE(sidebar, nullptr);
    // The group is unfolded first because the right click needs the label's place on screen.
    sidebar->model().setExpanded(SidebarModel::Group::allTags, true);
    SidebarTagTreeView *tree = sidebar->tree(TagScope::all);
    ASSERT_NE(tree, nullptr);
    waitUntil([&] { return tree->labelRect(project).isValid(); }, "the tag shows in the tree");

    const QPoint at = tree->labelRect(project).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &rightClick);
    // The event returns with the menu still open, so its actions can be looked up here. A menu
    // that ran its own loop would hold the test until it closed.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *remove = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == QStringLiteral("删除标签"))
            remove = action;
    }
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    // Triggering an action from code does not close the popup, so it is closed by hand.
    menu->close();

    QAbstractButton *withMemos = nullptr;
    waitUntil(
        [&] {
            // The box may appear some turns later, so the search is repeated on each poll. The
            // exact label matters: a 3 in it means that the memo below the tag and the one with
            // the tag in its body were counted.
            for (QMessageBox *box : scene.window().findChildren<QMessageBox *>()) {
                for (QAbstractButton *button : box->buttons()) {
                    if (button->text() == QStringLiteral("删除标签和 3 条笔记") && box->isVisible())
                        withMemos = button;
                }
            }
            return withMemos != nullptr;
        },
        "the confirmation offers to delete the 3 memos");
    QTest::mouseClick(withMemos, Qt::LeftButton);

    // A trash folder appears before its memo file has left the day, so wait for both.
    const auto memoLeft = [&](int seq) {
        return !root.exists(StorageTestKit::dayRelative(StorageTestKit::day1, DiskPaths::memoFileName(seq)));
    };
    waitUntil([&] { return trashFolders().size() == 3 && memoLeft(1) && memoLeft(2) && memoLeft(3); },
              "three memos moved to the trash");
    EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(StorageTestKit::day1, DiskPaths::memoFileName(4))));
    waitUntil([&] { return !tree->labelRect(project).isValid(); }, "the tag leaves the tree");
    EXPECT_FALSE(app.backupManager().listBackups().isEmpty()) << "a backup came first";

    scene.window().content()->controller().openDetail(MainWindowController::Detail::trash);
    auto *trash = scene.window().content()->findChild<TrashBrowserView *>();
    ASSERT_NE(trash, nullptr);
    // The badge has to agree with the three folders found on disk; the view is given time to load
    // them.
    waitUntil([&] { return trash->isVisible() && trash->badge()->text() == QStringLiteral("3"); },
              "the trash shows 3");
}

} // namespace
