/*
 * Drives the real window over memo files on disk: memos go to the trash and come back, and older
 * versions are restored through the version sheet. Loading, saving and restoring finish some time
 * after they are asked for, so the tests wait for an outcome before they go on. Cards are looked
 * up again after a change, since the one held before may no longer be in the feed. The checks look
 * at both what the window shows and what the files contain.
 */
#include "Browser/Trash/TrashBrowserView.h"
#include "Browser/Trash/TrashListView.h"
#include "Browser/Trash/TrashRowPainter.h"
#include "Browser/VersionHistory/VersionHistorySheet.h"
#include "Browser/VersionHistory/VersionPreviewText.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "DesignSystem/DSButton.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/Card/MemoCardTagEditor.h"
#include "Editor/Card/MemoCardTagRow.h"
#include "Window/ContentView.h"
#include "Window/ToolbarSearchField.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/QueueHold.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

namespace {

// The trash screen and the version sheet of the real window on a data root of their own.
class TrashVersionEndToEndTest : public WindowEndToEndTest {
protected:
    // The card's version sheet once its versions are listed; null when it never is.
    VersionHistorySheet *listedSheet(const char *what)
    {
        VersionHistorySheet *sheet = nullptr;
        waitUntil(
            [&] {
                // Searched for on each poll, because the sheet may appear only after this call has
                // begun.
                sheet = window().findChild<VersionHistorySheet *>();
                return sheet && sheet->model().hasLoaded() && !sheet->model().isBusy();
            },
            what);
        return sheet;
    }

    // "恢复此版本", then the confirmation's "恢复".
    static void restoreChosen(VersionHistorySheet &sheet)
    {
        QTest::mouseClick(sheet.restoreButton(), Qt::LeftButton);
        // A failed ASSERT leaves only this function, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(sheet.alert(), nullptr);
        for (QAbstractButton *button : sheet.alert()->buttons())
            if (button->text() == QStringLiteral("恢复"))
                button->click();
    }
};

TEST_F(TrashVersionEndToEndTest, SelectAllThenRestoreSelectedBringsTheFilesBack)
{
    // The files are written before the window opens, so they arrive through its normal loading.
    for (int number = 1; number <= 3; ++number) {
        Memo memo = StorageTestKit::memo(number, QStringLiteral("项目笔记 %1").arg(number));
        memo.tags = {QStringLiteral("项目")};
        StorageTestKit::put(root, today, memo);
    }
    ASSERT_NO_FATAL_FAILURE(showWindow());
    DayViewModel &model = app->viewModel();
    waitUntil([&] { return model.allMemos().size() == 3; }, "the three memos load");
    // Copied into a list of its own first, so the walk over the model's memos is over before the
    // deletion changes them.
    QList<TrashManager::DatedMemo> items;
    for (const MemoEntry &entry : model.allMemos())
        items.append({entry.date, entry.memo});
    model.deleteMemos(items);
    // Waits for the model and the disk, as the entries in the trash alone do not show that the
    // memo's file has left its place.
    waitUntil([&] { return model.trashEntries().size() == 3 && !root.exists(memoRelative(1)); },
              "the memos in the trash");

    // As the sidebar's trash entry does.
    window().content()->controller().openDetail(MainWindowController::Detail::trash);
    model.loadTrash();
    TrashBrowserView *trash = nullptr;
    // The condition also assigns the pointer. It stays null if the screen never comes, hence the
    // check after the wait.
    waitUntil([&] { return (trash = window().findChild<TrashBrowserView *>()) && trash->isVisible(); },
              "the trash screen");
    ASSERT_NE(trash, nullptr);
    // Four rows for three entries: row 0 is the "select all" row.
    waitUntil([&] { return trash->badge()->isVisible() && trash->list()->listModel().rowCount() == 4; },
              "the trash lists three entries");
    EXPECT_EQ(trash->badge()->text(), QStringLiteral("3"));

    TrashListView *list = trash->list();
    QWidget *selectAllRow = list->showRow(0);
    ASSERT_NE(selectAllRow, nullptr);
    // The click has to land on the icon, whose place within the row is worked out by the painter.
    QTest::mouseClick(selectAllRow, Qt::LeftButton, {},
                      TrashRowPainter::selectAllIconRect(selectAllRow->rect()).center());
    EXPECT_EQ(trash->model().selectedIds().size(), 3);
    ASSERT_TRUE(trash->restoreSelectedButton()->isVisible());
    QTest::mouseClick(trash->restoreSelectedButton(), Qt::LeftButton);

    waitUntil(
        [&] { return root.exists(memoRelative(1)) && root.exists(memoRelative(2)) && root.exists(memoRelative(3)); },
        "the memo files are back");
    waitUntil([&] { return model.trashEntries().isEmpty() && !trash->badge()->isVisible(); }, "the trash is empty");
    // Asks the store directly, so that an emptied model alone does not pass for an emptied trash.
    EXPECT_TRUE(app->dayStore().listTrash().isEmpty());
    EXPECT_TRUE(memoBytes(2).contains("项目"));
}

TEST_F(TrashVersionEndToEndTest, RestoringTheFirstVersionAfterTwoEditsBringsItsTextBack)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("第一版")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    // Looks the card up anew on each call and keeps it in the outer pointer, so that after a
    // successful wait `card` is the one now in the feed.
    const auto cardShowing = [&](const QString &body) {
        card = onlyCard();
        return card && card->inputs().memo.body == body;
    };
    waitUntil([&] { return cardShowing(QStringLiteral("第一版")); }, "the memo's card");
    ASSERT_NE(card, nullptr);
    // Taken before any edit. The whole file is compared at the end, not just the body.
    const QByteArray firstVersion = memoBytes(1);

    for (const QString &body : {QStringLiteral("第二版"), QStringLiteral("第三版")}) {
        // The save is given both the edited memo and the state it started from, here a copy of
        // what the card shows.
        const Memo baseline = card->inputs().memo;
        Memo edited = baseline;
        edited.body = body;
        QFuture<void> saved = app->viewModel().saveMemoAsync(edited, today, baseline);
        waitUntil([&] { return saved.isFinished(); }, "the edit is saved");
        // The finished save is not enough: the next round takes its baseline from the card, which
        // must have caught up by then.
        waitUntil([&] { return cardShowing(body); }, "the card shows the edit");
        ASSERT_NE(card, nullptr);
    }

    ASSERT_TRUE(chooseFromMoreMenu(card, QStringLiteral("版本历史")));

    VersionHistorySheet *sheet = listedSheet("the version sheet lists the versions");
    ASSERT_NE(sheet, nullptr);
    // Two edits leave two older versions, while 第三版 is the current text. The newest comes first,
    // so index 0 is 第二版 and index 1 is 第一版.
    ASSERT_EQ(sheet->model().versions().size(), 2);
    sheet->model().select(1);
    EXPECT_EQ(sheet->previewBody()->text(), QStringLiteral("第一版"));
    ASSERT_NO_FATAL_FAILURE(restoreChosen(*sheet));

    waitUntil([&] { return memoBytes(1) == firstVersion; }, "the file equals the first version");
    waitUntil([&] { return cardShowing(QStringLiteral("第一版")); }, "the card shows the restored text");
}

TEST_F(TrashVersionEndToEndTest, ARestoreReachesTheCardWhenTheSheetIsClosedWhileItRuns)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("旧文")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    const auto cardShowing = [&](const QString &body) {
        card = onlyCard();
        return card && card->inputs().memo.body == body;
    };
    waitUntil([&] { return cardShowing(QStringLiteral("旧文")); }, "the memo's card");
    ASSERT_NE(card, nullptr);
    // Edits from whatever the card shows at the moment, so `card` must be valid and up to date
    // when this is called.
    const auto edit = [&](const QString &body) {
        const Memo baseline = card->inputs().memo;
        Memo edited = baseline;
        edited.body = body;
        QFuture<void> saved = app->viewModel().saveMemoAsync(edited, today, baseline);
        waitUntil([&] { return saved.isFinished(); }, "the edit is saved");
        // Waiting on a finished future rethrows an exception stored in it, which turns a failed
        // save into a test failure.
        EXPECT_NO_THROW(saved.waitForFinished()) << body.toStdString();
    };
    edit(QStringLiteral("新文"));
    waitUntil([&] { return cardShowing(QStringLiteral("新文")); }, "the card shows the edit");
    ASSERT_TRUE(chooseFromMoreMenu(card, QStringLiteral("版本历史")));
    // A guarded pointer, because the sheet is destroyed further down and the test waits for just
    // that; a plain pointer would dangle.
    QPointer<VersionHistorySheet> sheet = listedSheet("the version sheet lists the version");
    ASSERT_TRUE(sheet);
    // One edit leaves one version, 旧文, and the restore below needs no selection by the test.
    ASSERT_EQ(sheet->model().versions().size(), 1);

    {
        // The restore waits behind another write while the user closes the sheet.
        QueueHold writes([rootPath = app->dayStore().paths().rootPath()](std::function<void()> job) {
            // Takes the exclusive turn for the same root that the restore writes to. It is posted
            // to the background executor, which leaves this thread free to run the window while
            // the turn is held.
            Background::sharedExecutor().post(
                [rootPath, job] { DataWriteCoordinator::shared(rootPath).exclusive(job); });
        });
        ASSERT_NO_FATAL_FAILURE(restoreChosen(*sheet));
        // Shows that the restore has begun and is still pending; otherwise Escape would close an
        // idle sheet and the case would not be tested.
        ASSERT_TRUE(sheet->model().isBusy());
        QTest::keyClick(sheet, Qt::Key_Escape);
        waitUntil([&] { return sheet.isNull(); }, "the sheet is gone");
        // Released only once the sheet is gone, so the restore has to finish and reach the card
        // without it.
        EXPECT_TRUE(writes.release());
    }

    waitUntil([&] { return cardShowing(QStringLiteral("旧文")); }, "the card shows the restored text");
    ASSERT_NE(card, nullptr);
    // One more save with the restored card as its baseline, to show that the memo can still be
    // edited and that the model reports no error.
    edit(QStringLiteral("再改"));
    EXPECT_EQ(app->viewModel().lastError(), std::nullopt);
}

// The focus in the card's tag editor as its history opens, and the version restored hides
// the memo: the focus stays in the card's place in the feed, so the letters, Return and Space
// typed then reach no field or button (before, it went on to the next control of the chain,
// the window's search field or a control of another card).
TEST_F(TrashVersionEndToEndTest, KeysTypedAfterARestoreThatHidesTheMemoChangeNothing)
{
    Memo memo = StorageTestKit::memo(1, QStringLiteral("藏起的旧版"));
    // The first version carries _hidden and the next one drops it, so restoring the first hides a
    // memo that was visible.
    memo.tags = {QStringLiteral("标签"), QStringLiteral("_hidden")};
    StorageTestKit::put(root, today, memo);
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = shownCard(1)) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);
    Memo shown = card->inputs().memo;
    shown.body = QStringLiteral("新版");
    shown.tags = {QStringLiteral("标签")};
    QFuture<void> saved = app->viewModel().saveMemoAsync(shown, today, card->inputs().memo);
    waitUntil([&] { return saved.isFinished(); }, "the shown version is saved");
    waitUntil([&] { return (card = shownCard(1)) && card->inputs().memo.body == QStringLiteral("新版"); },
              "the card shows it");
    ASSERT_NE(card, nullptr);
    // Clicking the chip brings up the field that must hold the focus when the history opens.
    card->tagRow()->editor().clickChip(QStringLiteral("标签"));
    QLineEdit *tagField = card->tagRow()->addField();
    ASSERT_NE(tagField, nullptr);
    tagField->setFocus(Qt::MouseFocusReason);

    // Calls the card's callback directly, so that no menu opens and takes part in the focus
    // changes.
    card->inputs().callbacks.onShowHistory();
    VersionHistorySheet *sheet = listedSheet("the version sheet lists the hidden version");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NO_FATAL_FAILURE(restoreChosen(*sheet));
    waitUntil([&] { return (card = shownCard(1)) && card->model().isHidden(); }, "the card shows the memo hidden");
    // The file as the restore left it; the keys typed below must not alter a byte of it.
    const QByteArray restored = memoBytes(1);
    ASSERT_TRUE(restored.contains("_hidden"));

    // Without an active window the application has no focus widget, and the checks below would
    // have nothing to look at.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    auto *feed = window().content()->findChild<DayFeedView *>();
    ASSERT_NE(feed, nullptr);
    // On failure the class name tells which widget took the focus instead.
    EXPECT_EQ(focus->objectName(), QStringLiteral("zavelo.focusHolder")) << focus->metaObject()->className();
    EXPECT_TRUE(feed->feed()->area()->isAncestorOf(focus)) << "in the card's place in the feed";
    QTest::keyClicks(focus, QStringLiteral("xy"));
    // The focus is asked for again before each key, since the key before may have moved it, and a
    // stray key has to land where a user's would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Anything the keys have queued must run before the field and the file are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(window().searchField()->field()->text(), QString());
    EXPECT_EQ(memoBytes(1), restored);
}

} // namespace
