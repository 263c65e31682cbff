#include "Browser/Trash/TrashBrowserView.h"
#include "Browser/Trash/TrashListView.h"
#include "Browser/Trash/TrashRowDelegate.h"
#include "Browser/VersionHistory/VersionHistorySheet.h"
#include "Core/Storage/DiskPaths.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoCardView.h"
#include "Window/ContentView.h"
#include "Window/WindowScene.h"
#include "ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The trash screen and the version sheet of the real window on a data root of their own.
class TrashVersionEndToEndTest : public ::testing::Test {
protected:
    TrashVersionEndToEndTest() { usePrivateUserDefaults(); }
    ~TrashVersionEndToEndTest() override { usePrivateUserDefaults(); }

    QString memoFile(int seqNumber) const
    {
        return root.filePath(StorageTestKit::dayRelative(today, DiskPaths::memoFileName(seqNumber)));
    }
    QByteArray memoBytes(int seqNumber) const
    {
        QFile file(memoFile(seqNumber));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void waitUntil(const std::function<bool()> &condition, const char *what)
    {
        EXPECT_TRUE(QTest::qWaitFor(condition, 10000)) << what;
    }
    static QList<MemoCardView *> shownCards(QWidget &window)
    {
        QList<MemoCardView *> shown;
        for (MemoCardView *card : window.findChildren<MemoCardView *>())
            if (card->isVisible())
                shown.append(card);
        return shown;
    }

    TempRoot root;
    const QDate today = QDate::currentDate();
};

TEST_F(TrashVersionEndToEndTest, SelectAllThenRestoreSelectedBringsTheFilesBack)
{
    for (int number = 1; number <= 3; ++number) {
        Memo memo = StorageTestKit::memo(number, QStringLiteral("项目笔记 %1").arg(number));
        memo.tags = {QStringLiteral("项目")};
        StorageTestKit::put(root, today, memo);
    }
    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    QWidget &window = scene.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DayViewModel &model = app.viewModel();
    waitUntil([&] { return model.allMemos().size() == 3; }, "the three memos load");
    QList<TrashManager::DatedMemo> items;
    for (const MemoEntry &entry : model.allMemos())
        items.append({entry.date, entry.memo});
    model.deleteMemos(items);
    waitUntil([&] { return model.trashEntries().size() == 3 && !QFile::exists(memoFile(1)); }, "the memos in the trash");

    // As the sidebar's trash entry does.
    scene.window().content()->controller().openDetail(MainWindowController::Detail::trash);
    model.loadTrash();
    TrashBrowserView *trash = nullptr;
    waitUntil([&] { return (trash = window.findChild<TrashBrowserView *>()) && trash->isVisible(); }, "the trash screen");
    ASSERT_NE(trash, nullptr);
    waitUntil([&] { return trash->badge()->isVisible() && trash->list()->listModel().rowCount() == 4; },
              "the trash lists three entries");
    EXPECT_EQ(trash->badge()->text(), QStringLiteral("3"));

    TrashListView *list = trash->list();
    const QRect selectAll = TrashRowDelegate::selectAllIconRect(list->visualRect(list->listModel().index(0)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, selectAll.center());
    EXPECT_EQ(trash->model().selectedIds().size(), 3);
    ASSERT_TRUE(trash->restoreSelectedButton()->isVisible());
    QTest::mouseClick(trash->restoreSelectedButton(), Qt::LeftButton);

    waitUntil([&] { return QFile::exists(memoFile(1)) && QFile::exists(memoFile(2)) && QFile::exists(memoFile(3)); },
              "the memo files are back");
    waitUntil([&] { return model.trashEntries().isEmpty() && !trash->badge()->isVisible(); }, "the trash is empty");
    EXPECT_TRUE(app.dayStore().listTrash().isEmpty());
    EXPECT_TRUE(memoBytes(2).contains("项目"));
}

TEST_F(TrashVersionEndToEndTest, RestoringTheFirstVersionAfterTwoEditsBringsItsTextBack)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("第一版")));
    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    QWidget &window = scene.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MemoCardView *card = nullptr;
    const auto cardShowing = [&](const QString &body) {
        const QList<MemoCardView *> cards = shownCards(window);
        card = cards.size() == 1 ? cards.first() : nullptr;
        return card && card->inputs().memo.body == body;
    };
    waitUntil([&] { return cardShowing(QStringLiteral("第一版")); }, "the memo's card");
    ASSERT_NE(card, nullptr);
    const QByteArray firstVersion = memoBytes(1);

    for (const QString &body : {QStringLiteral("第二版"), QStringLiteral("第三版")}) {
        const Memo baseline = card->inputs().memo;
        Memo edited = baseline;
        edited.body = body;
        QFuture<void> saved = app.viewModel().saveMemoAsync(edited, today, baseline);
        waitUntil([&] { return saved.isFinished(); }, "the edit is saved");
        waitUntil([&] { return cardShowing(body); }, "the card shows the edit");
        ASSERT_NE(card, nullptr);
    }

    QEnterEvent enter(QPointF(5, 5), card->mapToGlobal(QPointF(5, 5)), card->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(card, &enter);
    card->header()->toolbar()->openMoreMenu();
    QMenu *menu = card->header()->toolbar()->moreMenu();
    ASSERT_NE(menu, nullptr);
    QAction *history = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("版本历史"))
            history = action;
    ASSERT_NE(history, nullptr);
    history->trigger();
    menu->close();

    VersionHistorySheet *sheet = nullptr;
    waitUntil([&] {
        sheet = window.findChild<VersionHistorySheet *>();
        return sheet && sheet->model().hasLoaded() && !sheet->model().isBusy();
    }, "the version sheet lists the versions");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->model().versions().size(), 2);
    sheet->model().select(1);
    EXPECT_EQ(sheet->previewBody()->text(), QStringLiteral("第一版"));
    QTest::mouseClick(sheet->restoreButton(), Qt::LeftButton);
    ASSERT_NE(sheet->alert(), nullptr);
    for (QAbstractButton *button : sheet->alert()->buttons())
        if (button->text() == QStringLiteral("恢复"))
            button->click();

    waitUntil([&] { return memoBytes(1) == firstVersion; }, "the file equals the first version");
    waitUntil([&] { return cardShowing(QStringLiteral("第一版")); }, "the card shows the restored text");
}

} // namespace
