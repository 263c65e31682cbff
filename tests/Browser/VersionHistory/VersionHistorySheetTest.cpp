/*
 * Exercises the version history sheet on storage in a temporary folder, from listing and preview
 * to restoring and clearing. A test saves a memo several times with `saveInTurn`, opens the sheet
 * on the last saved state, drives its widgets or its model, and lets `finish` drain the jobs
 * before it checks the widgets, `restoredDays` and the text on disk. A manual clock stamps the
 * saves, so times shown can be compared exactly. Jobs run on the background pool and answer
 * through the event loop, so their results must not be checked before both have run.
 */
#include "Browser/VersionHistory/VersionHistorySheet.h"
#include "Browser/VersionHistory/VersionPreviewText.h"
#include "Browser/VersionHistory/VersionRowView.h"
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "support/ManualAnimationClock.h"
#include "support/QtTestPrinters.h"
#include "support/QueueHold.h"
#include "support/SelfTurningButtons.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"
#include "support/ThemeLeftovers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A memo saved three times on a fresh root: two earlier texts kept as versions.
class VersionHistorySheetTest : public ::testing::Test {
protected:
    const QDate day{2025, 3, 14};
    // The order of these members matters: `paths` needs the root, the stores need `paths` and the
    // clock. C++ destroys them in reverse, so the folder outlives the stores that work in it.
    TempRoot root;
    DiskPaths paths{root.path()};
    StorageTestKit::ManualClock clock{QDateTime(day, QTime(9, 5))};
    DayStore store{paths, clock.clock()};
    VersionStore versions{paths, MemoStore(paths), VersionStore::defaultMaxVersions, clock.clock()};
    QList<QDate> restoredDays;

    // Members are destroyed after this body has run, so a job still on the pool would otherwise
    // find the stores and the folder gone.
    ~VersionHistorySheetTest() override { Background::waitForDone(); }

    // Saves `bodies` one after the other a minute apart; returns the memo as last saved.
    Memo saveInTurn(const QStringList &bodies, const QStringList &tags = {})
    {
        DayStore::NewMemo content;
        // `bodies` needs at least one entry, as `first()` has no answer for an empty list.
        content.body = bodies.first();
        content.tags = tags;
        Memo memo = store.createMemo(day, content);
        // Each later body turns the text before it into a version, so n bodies leave n - 1
        // versions; a single body skips the loop and leaves none.
        for (const QString &body : bodies.mid(1)) {
            clock.advanceMs(60000);
            Memo next = memo;
            next.body = body;
            // `memo` is the state this edit starts from, which is why it moves on to `next` after
            // each commit.
            store.commitMemo(next, day, memo);
            memo = next;
        }
        return memo;
    }

    // Returns the sheet with its versions already listed. A test that wants to see the sheet while
    // it still reads them has to construct one itself.
    std::unique_ptr<VersionHistorySheet> open(const Memo &memo, const QDate &on)
    {
        auto sheet = std::make_unique<VersionHistorySheet>(
            versions, memo, on, [this](const QDate &restored) { restoredDays.append(restored); });
        sheet->show();
        finish(*sheet);
        return sheet;
    }

    // Lets the sheet's jobs run and their answers arrive.
    static void finish(VersionHistorySheet &sheet)
    {
        // An answer handled by `processEvents` may start another job, such as the reload after a
        // failed clear, so one pass is not enough: wait and deliver until the model is idle.
        do {
            Background::waitForDone();
            QCoreApplication::processEvents();
        } while (sheet.model().isBusy());
    }

    // Clicks the button whose text matches exactly. It returns void because gtest's ASSERT and
    // FAIL macros leave the function with a plain return; they end this helper, not the test that
    // called it.
    static void answer(QMessageBox *box, const QString &text)
    {
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        FAIL() << "no button " << text.toStdString();
    }

    // A memo that is not there reads as an empty string, so an expected body has to be non-empty
    // to prove that the memo exists.
    QString bodyOnDisk(int seqNumber) const
    {
        const std::optional<Memo> memo = store.memoStore().read(day, seqNumber);
        return memo ? memo->body : QString();
    }
};

TEST_F(VersionHistorySheetTest, PreviewsTheNewestVersionAndMovesWithTheChoice)
{
    // Markup shows as written.
    const QString second = QStringLiteral("<b>second</b> **bold**");
    // The three saves happen at 09:05, 09:06 and 09:07. A version carries the time at which it was
    // replaced, so "second", written at 09:06, is titled 09:07.
    const Memo memo = saveInTurn({QStringLiteral("first"), second, QStringLiteral("third")},
                                 {QStringLiteral("_import"), QStringLiteral("work")});
    auto sheet = open(memo, day);
    ASSERT_EQ(sheet->model().versions().size(), 2);
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("2 个版本"));
    EXPECT_TRUE(sheet->splitter()->isVisible());
    EXPECT_EQ(sheet->previewBody()->text(), second);
    EXPECT_EQ(sheet->previewTitle()->text(), QStringLiteral("预览 · 3月14日 09:07"));
    // The tag `_import` gets no chip, while `work` is shown with a `#` in front.
    EXPECT_EQ(sheet->previewChips(), QStringList({QStringLiteral("#work")}));

    // Versions are listed newest first, so index 1 is the older of the two.
    sheet->model().select(1);
    EXPECT_EQ(sheet->previewBody()->text(), QStringLiteral("first"));
}

// Versions beginning with a long link: every row keeps the list's width, at opening and as
// the splitter moves; its body wraps there onto two lines, the second ending in an ellipsis;
// the chosen row's check mark lies inside the list.
TEST_F(VersionHistorySheetTest, RowsKeepTheListsWidthAndWrapALongLinkOnTwoLines)
{
    // The 300 letters have no blank to break at, so a row or preview that wrapped only between
    // words would grow far wider than the list.
    const QString link = QStringLiteral("[链接](https://example.com/") + QString(300, QLatin1Char('a')) + ')';
    // Version 0 is the bare link and version 1 the link with a second line below it. The link
    // alone overfills two lines, so both rows must show the same kind of text.
    const Memo memo = saveInTurn({link + QStringLiteral("\n第二行"), link, QStringLiteral("now")});
    auto sheet = open(memo, day);
    QListWidget *list = sheet->versionList();
    ASSERT_EQ(list->count(), 2);
    const QFontMetrics body(DS::Fonts::ui(11));
    // 0 stands for the width the sheet opens with; the other two are set through the splitter, out
    // of 700 for both sides.
    for (const int listWidth : {0, 320, 200}) {
        if (listWidth > 0)
            sheet->splitter()->setSizes({listWidth, 700 - listWidth});
        // Layout requests are posted events. They are delivered before anything is measured, or
        // the rows would still have the geometry of the previous width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QRect shown = list->viewport()->rect();
        for (int i = 0; i < list->count(); ++i) {
            auto *row = static_cast<VersionRowView *>(list->itemWidget(list->item(i)));
            EXPECT_EQ(row->x(), 0) << listWidth;
            EXPECT_EQ(row->width(), shown.width()) << listWidth;
            EXPECT_GE(row->height(), row->heightForWidth(row->width())) << listWidth;
            const QStringList lines = row->bodyLines(row->width());
            ASSERT_EQ(lines.size(), 2) << listWidth;
            EXPECT_TRUE(lines.at(1).endsWith(QChar(0x2026))) << lines.at(1).toStdString();
            // Without its ellipsis the second line must continue the first exactly, so no
            // character is lost or doubled at the break.
            EXPECT_TRUE(link.startsWith(lines.at(0) + lines.at(1).chopped(1))) << lines.join('|').toStdString();
            for (const QString &line : lines)
                EXPECT_LE(body.horizontalAdvance(line), row->width() - 16) << line.toStdString();
            // 16 is the part of the row's width that the text leaves free. A row 200 wide has 184
            // for text, and its second line must then be wider than 138, which rules out an
            // ellipsis set far too early.
            EXPECT_GT(body.horizontalAdvance(lines.at(1)), (row->width() - 16) * 3 / 4) << "the link fills its line";
        }
        auto *chosen = static_cast<VersionRowView *>(list->itemWidget(list->item(0)));
        // `checkRect` is in the row's own coordinates, hence the mapping to the viewport before
        // the comparison. It is empty for a row that is not chosen, as checked for row 1 below.
        const QRect check = chosen->checkRect();
        ASSERT_FALSE(check.isEmpty());
        EXPECT_TRUE(shown.contains(QRect(chosen->mapTo(list->viewport(), check.topLeft()), check.size())))
            << listWidth;
        EXPECT_TRUE(static_cast<VersionRowView *>(list->itemWidget(list->item(1)))->checkRect().isEmpty());

        // The preview wraps the link too: its page scrolls only up and down.
        VersionPreviewText *preview = sheet->previewBody();
        EXPECT_EQ(preview->text(), link);
        // A QScrollArea keeps its widget inside a viewport, so the way up from the preview is page
        // widget, viewport, scroll area. Another layer in between makes the cast give null, which
        // the next line catches.
        auto *page = qobject_cast<QScrollArea *>(preview->parentWidget()->parentWidget()->parentWidget());
        ASSERT_TRUE(page);
        EXPECT_LE(page->widget()->width(), page->viewport()->width()) << listWidth;
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << listWidth;
        EXPECT_GE(preview->height(), preview->heightForWidth(preview->width())) << listWidth;
        // A link on a single line would satisfy the height check above as well; two line spacings
        // prove that it wrapped.
        EXPECT_GE(preview->heightForWidth(preview->width()), 2 * QFontMetrics(preview->font()).lineSpacing());
    }
}

// The list's highlight is the chosen version: the arrow keys and a click move check mark,
// preview and what "恢复此版本" restores along with it.
TEST_F(VersionHistorySheetTest, TheArrowKeysChooseTheVersionThatIsPreviewedAndRestored)
{
    // The versions are "c", "b" and "a" at rows 0, 1 and 2; "d" is the current text and not in the
    // list.
    const Memo memo = saveInTurn({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    auto sheet = open(memo, day);
    QListWidget *list = sheet->versionList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    list->setFocus(Qt::TabFocusReason);

    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(sheet->model().selectedIndex(), 1);
    EXPECT_EQ(sheet->previewBody()->text(), QStringLiteral("b"));
    // `visualItemRect` gives viewport coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(sheet->model().selectedIndex(), 2);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(sheet->model().selectedIndex(), 1);
    EXPECT_EQ(sheet->previewBody()->text(), QStringLiteral("b"));

    // The choice was last moved by a key, so the text on disk shows that the restore follows the
    // highlight and not the row first chosen.
    sheet->restoreButton()->click();
    answer(sheet->alert(), QStringLiteral("恢复"));
    finish(*sheet);
    EXPECT_EQ(bodyOnDisk(memo.seqNumber), QStringLiteral("b"));
}

// A job starting disables the list without building its rows again; a new choice rebuilds
// only the two rows whose check mark moves.
TEST_F(VersionHistorySheetTest, ABusyJobOrANewChoiceRebuildsOnlyTheRowsItChanges)
{
    const Memo memo = saveInTurn({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    auto sheet = open(memo, day);
    QListWidget *list = sheet->versionList();
    ASSERT_EQ(list->count(), 3);
    // Collects the row widgets as pointers: an equal pointer means that the row was kept, a
    // different one that it was built again.
    const auto rows = [list] {
        QList<QWidget *> widgets;
        for (int i = 0; i < list->count(); ++i)
            widgets.append(list->itemWidget(list->item(i)));
        return widgets;
    };
    const QList<QWidget *> before = rows();

    // The check mark moves from row 0 to row 2, so row 1 between them has to stay the same widget.
    sheet->model().select(2);
    const QList<QWidget *> chosen = rows();
    EXPECT_NE(chosen.at(0), before.at(0));
    EXPECT_EQ(chosen.at(1), before.at(1));
    EXPECT_NE(chosen.at(2), before.at(2));

    // Called on the model, the restore skips the sheet's question. The model is busy from this
    // call until the event loop delivers the answer, so the checks below run before any events are
    // processed.
    sheet->model().restore();
    ASSERT_TRUE(sheet->model().isBusy());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(sheet->restoreButton()->isEnabled());
    EXPECT_EQ(rows(), chosen);
    finish(*sheet);
}

TEST_F(VersionHistorySheetTest, RestoreReplacesTheMemoOrShowsWhyNot)
{
    // The sidebar's tags are read again after a restore, which may bring back other tags.
    QObject observer;
    int tagRefreshes = 0;
    NotificationCenter::shared().observe(NotificationNames::refreshSidebarTags, &observer,
                                         [&tagRefreshes](const Notification &) { ++tagRefreshes; });
    const Memo memo = saveInTurn({QStringLiteral("first"), QStringLiteral("second")});
    {
        // Changed on disk after the sheet opened: refused, nothing written.
        auto sheet = open(memo, day);
        // The sheet still holds `memo` as it was at opening, so this commit makes its restore a
        // conflict.
        Memo elsewhere = memo;
        elsewhere.body = QStringLiteral("edited elsewhere");
        clock.advanceMs(60000);
        store.commitMemo(elsewhere, day, memo);
        sheet->restoreButton()->click();
        answer(sheet->alert(), QStringLiteral("恢复"));
        finish(*sheet);
        ASSERT_NE(sheet->alert(), nullptr);
        EXPECT_EQ(sheet->alert()->text(), QStringLiteral("版本恢复失败"));
        EXPECT_EQ(sheet->alert()->informativeText(), DataWriteCoordinator::WriteError::conflict().message());
        EXPECT_EQ(bodyOnDisk(memo.seqNumber), QStringLiteral("edited elsewhere"));
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(restoredDays.isEmpty());
        // Still 0 although the memo was committed in between: neither that commit nor a refused
        // restore asks for the tags again.
        EXPECT_EQ(tagRefreshes, 0);
    }
    // Read again from disk, because a sheet opened on the old `memo` would be refused once more.
    const Memo current = *store.memoStore().read(day, memo.seqNumber);
    auto sheet = open(current, day);
    // The edit made elsewhere turned "second" into a version too, so there are two, and the last
    // index, 2 - 1 = 1, is "first".
    sheet->model().select(int(sheet->model().versions().size()) - 1); // the oldest: "first"
    sheet->restoreButton()->click();
    answer(sheet->alert(), QStringLiteral("恢复"));
    finish(*sheet);
    EXPECT_EQ(bodyOnDisk(memo.seqNumber), QStringLiteral("first"));
    EXPECT_EQ(restoredDays, QList<QDate>({day}));
    EXPECT_EQ(tagRefreshes, 1);
    EXPECT_FALSE(sheet->isVisible());
}

// Closed while its restore waits behind another write, the sheet is gone when the answer
// comes: the answer reaches the sheet's receivers all the same.
TEST_F(VersionHistorySheetTest, ARestoreEndingAfterTheSheetClosedStillReachesItsReceivers)
{
    for (const bool changedElsewhere : {false, true}) {
        const Memo memo = saveInTurn({QStringLiteral("first"), QStringLiteral("second")});
        auto sheet = open(memo, day);
        // The model's callback keeps a reference to this list and may run after the sheet is gone.
        // The list lives until the end of the round, and the events are processed before that.
        QStringList unseenFailures;
        sheet->model().setOnRestoreFailedUnseen([&](const QString &reason) { unseenFailures.append(reason); });
        if (changedElsewhere) {
            Memo elsewhere = memo;
            elsewhere.body = QStringLiteral("edited elsewhere");
            store.commitMemo(elsewhere, day, memo);
        }
        // The round before left its day in here, which would hide a wrong call in this one.
        restoredDays.clear();
        {
            // Occupies the exclusive write slot of this root from a pool thread, so the restore's
            // own write has to queue behind it until `release`.
            QueueHold writes([root = paths.rootPath()](std::function<void()> job) {
                Background::sharedExecutor().post([root, job] { DataWriteCoordinator::shared(root).exclusive(job); });
            });
            sheet->restoreButton()->click();
            answer(sheet->alert(), QStringLiteral("恢复"));
            ASSERT_TRUE(sheet->model().isBusy());
            // Destroyed while the model is busy, so the answer has no sheet left to show an alert
            // on. Releasing the writes first would let the restore end too early to test this.
            sheet.reset();
            EXPECT_TRUE(writes.release());
        }
        // `finish` needs a sheet to ask whether it is busy, so the pool and the events are drained
        // by hand here.
        Background::waitForDone();
        QCoreApplication::processEvents();
        if (changedElsewhere) {
            // A restore that went through reports its day, a refused one its reason; each round
            // also checks that the other receiver heard nothing.
            EXPECT_TRUE(restoredDays.isEmpty());
            EXPECT_EQ(unseenFailures, QStringList{DataWriteCoordinator::WriteError::conflict().message()});
            EXPECT_EQ(bodyOnDisk(memo.seqNumber), QStringLiteral("edited elsewhere"));
        } else {
            EXPECT_EQ(restoredDays, QList<QDate>({day}));
            EXPECT_TRUE(unseenFailures.isEmpty());
            EXPECT_EQ(bodyOnDisk(memo.seqNumber), QStringLiteral("first"));
        }
    }
}

// A clear that fails says so and shows what is still there.
TEST_F(VersionHistorySheetTest, FailedClearIsReportedAndTheListReloaded)
{
    const Memo memo = saveInTurn({QStringLiteral("first"), QStringLiteral("second")});
    auto sheet = open(memo, day);
    // From here on a write to this root is refused with the maintenance error, which the second
    // alert has to pass on.
    DataWriteCoordinator::shared(paths.rootPath()).freeze();

    sheet->clearButton()->click();
    EXPECT_EQ(sheet->alert()->text(), QStringLiteral("清空所有版本历史？"));
    EXPECT_EQ(sheet->alert()->informativeText(), QStringLiteral("将永久删除此笔记的 1 个版本快照，此操作不可撤销。"));
    answer(sheet->alert(), QStringLiteral("清空"));
    // Covers both the failed clear and the reload that follows it, so the count below is what was
    // read back.
    finish(*sheet);
    ASSERT_NE(sheet->alert(), nullptr);
    EXPECT_EQ(sheet->alert()->text(), QStringLiteral("清空版本历史失败"));
    EXPECT_EQ(sheet->alert()->informativeText(), DataWriteCoordinator::WriteError::maintenance().message());
    EXPECT_EQ(sheet->model().versions().size(), 1);
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("1 个版本"));
}

TEST_F(VersionHistorySheetTest, WithoutVersionsShowsTheCurrentText)
{
    struct Case {
        QString body;
        QString shown;
    };
    // A single body leaves no versions, so the sheet shows the memo's own text. An empty memo gets
    // a sentence instead of a blank page.
    for (const Case &c : {Case{QStringLiteral("only text"), QStringLiteral("only text")},
                          Case{QString(), QStringLiteral("这条笔记当前没有正文。")}}) {
        const Memo memo = saveInTurn({c.body});
        auto sheet = open(memo, day);
        EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("0 个版本"));
        EXPECT_FALSE(sheet->clearButton()->isVisible());
        EXPECT_FALSE(sheet->splitter()->isVisible());
        EXPECT_EQ(sheet->currentBody()->text(), c.shown);
    }
}

// An open sheet's pages, the one not shown too, take the colours of a new theme: the current
// text's box and the preview's bar as well. Both themes share the controls' white today, so a
// palette with another control background stands in for a theme that changes it.
TEST_F(VersionHistorySheetTest, TakesTheControlBackgroundOfANewThemeWhileOpen)
{
    // The palette belongs to the whole process, so it is put back at the end for the tests that
    // follow.
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Base, QColor(0xf2, 0xe8, 0xd5));
    QApplication::setPalette(palette);
    const Memo memo = saveInTurn({QStringLiteral("first"), QStringLiteral("second")});
    auto sheet = open(memo, day);
    // The splitter's parent holds both pages, so the search below also covers the one that is not
    // visible.
    QWidget *pages = sheet->splitter()->parentWidget();
    EXPECT_TRUE(sheet->splitter()->isVisible());
    // Taken while the first palette is in force: this is the colour that must be gone after the
    // change.
    const QColor left = DS::Colors::controlBackground();

    // The new palette is set before the announcement, so whatever reads its colours again on
    // hearing it gets the new ones.
    palette.setColor(QPalette::Base, QColor(0x2b, 0x30, 0x3a));
    QApplication::setPalette(palette);
    DSThemeChange::announce();
    EXPECT_EQ(ThemeLeftovers::in(*pages, {left.rgb()}), QStringList());
    sheet.reset();
    QApplication::setPalette(before);
}

// The sheet's buttons that a restore or a clear turns off, or whose end hides them, pressed
// by mouse and Space: the letters, blanks and Returns typed meanwhile restore, clear and
// close nothing; the focus stays in the button's place and Tab goes on from there. A sheet
// opens on "完成", never on "清空历史", and a stray Space or Return there clears nothing.
TEST_F(VersionHistorySheetTest, EveryButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    // Shared by reference among the lambdas below: each opening replaces both, and the confirming,
    // the steps and the state then work on the current ones.
    std::unique_ptr<VersionHistorySheet> sheet;
    Memo memo;
    const auto opening = [&](const QStringList &bodies,
                             std::function<QAbstractButton *(VersionHistorySheet &)> button) {
        // `bodies` and `button` are parameters of the outer lambda and gone once it returns, so
        // the returned function keeps copies of them.
        return [&, bodies, button]() -> QAbstractButton * {
            sheet.reset();
            memo = saveInTurn(bodies);
            sheet = open(memo, day);
            sheet->activateWindow();
            // Keyboard focus needs an active window, so the button is handed out only after
            // waiting for that.
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
            return button(*sheet);
        };
    };
    // Puts everything a stray key could change into one string. A sheet just opened on the three
    // texts gives `third|2|0|shown|`: text on disk, versions, restores, visibility and the alert's
    // title, empty when none is up.
    const auto state = [&] {
        return (bodyOnDisk(memo.seqNumber) + QLatin1Char('|') + QString::number(sheet->model().versions().size())
                + QLatin1Char('|') + QString::number(restoredDays.size()) + (sheet->isVisible() ? "|shown" : "|closed")
                + QLatin1Char('|')
                + (sheet->alert() && sheet->alert()->isVisible() ? sheet->alert()->text() : QString()))
            .toStdString();
    };
    const QStringList saved{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    // A clear leaves no versions, and without versions the clear button is hidden, so the first
    // row expects no focus back on it. The last row starts from a single text, the state without
    // versions.
    const Row rows[] = {
        {.what = "清空历史",
         .open = opening(saved, [](VersionHistorySheet &s) { return s.clearButton(); }),
         .confirm = [&] { answer(sheet->alert(), QStringLiteral("清空")); },
         .steps = {[&] { finish(*sheet); }},
         .focusBack = false},
        {.what = "恢复此版本, the memo changed meanwhile",
         .open = opening(saved,
                         [&](VersionHistorySheet &s) {
                             // Committed after the sheet has opened, so the restore is refused. A
                             // successful one would close the sheet and leave no focus to look at.
                             Memo elsewhere = memo;
                             elsewhere.body = QStringLiteral("edited elsewhere");
                             clock.advanceMs(60000);
                             store.commitMemo(elsewhere, day, memo);
                             memo = elsewhere;
                             return s.restoreButton();
                         }),
         .confirm = [&] { answer(sheet->alert(), QStringLiteral("恢复")); },
         .steps = {[&] {
             finish(*sheet);
             answer(sheet->alert(), QStringLiteral("知道了"));
         }}},
        {.what = "重新检查",
         .open = opening({QStringLiteral("only")}, [](VersionHistorySheet &s) { return s.recheckButton(); }),
         .steps = {[&] { finish(*sheet); }}},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, state);

    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        // Opens a fresh sheet for each key; the button it returns is not needed here.
        opening(saved, [](VersionHistorySheet &s) { return s.clearButton(); })();
        EXPECT_NE(QApplication::focusWidget(), sheet->clearButton());
        QTest::keyClick(SelfTurningButtons::keyTarget(), key);
        finish(*sheet);
        // The key may press the focused button and close the sheet. Its model can still be asked,
        // because `sheet` keeps owning it.
        EXPECT_EQ(sheet->model().versions().size(), 2) << "nothing cleared";
        EXPECT_EQ(sheet->alert(), nullptr) << "nothing asked";
    }
}

TEST(VersionHistoryTimeTextTest, HasNoYearAndNoLeadingZerosInTheDay)
{
    // The day loses its zero, 5 and not 05, while hour and minute keep two digits: 07:04.
    EXPECT_EQ(VersionHistoryModel::timeText(QDateTime(QDate(2025, 3, 5), QTime(7, 4))), QStringLiteral("3月5日 07:04"));
    EXPECT_EQ(VersionHistoryModel::timeText(QDateTime(QDate(2025, 12, 25), QTime(23, 59))),
              QStringLiteral("12月25日 23:59"));
}

} // namespace

TEST_F(VersionHistorySheetTest, ATurningIndicatorStandsInWhileTheVersionsAreRead)
{
    // Declared before the sheet and so destroyed after it, which keeps the clock in place for as
    // long as the indicator can use it.
    ManualAnimationClock animations;
    const Memo memo = saveInTurn({QStringLiteral("only")});
    // Built directly, since `open` would wait for the listing. No events are processed between
    // `show` and the checks, so the answer cannot have arrived yet, even if the job has already
    // ended.
    VersionHistorySheet sheet(versions, memo, day, {});
    sheet.show();
    EXPECT_TRUE(sheet.loadingSpinner()->isVisible()) << "no \"not found\" before the listing is back";
    EXPECT_TRUE(sheet.loadingSpinner()->isTurning());
    EXPECT_FALSE(sheet.currentBody()->isVisible());

    finish(sheet);
    EXPECT_FALSE(sheet.loadingSpinner()->isVisible());
    EXPECT_FALSE(sheet.loadingSpinner()->isTurning());
    EXPECT_TRUE(sheet.currentBody()->isVisible()) << "without versions: the memo's current text";
    // The indicator stays still once the clock moves on. Only the sheet's own indicator is
    // asked: what else animates in the process depends on the tests that ran before.
    animations.advance(std::chrono::seconds(1));
    EXPECT_FALSE(sheet.loadingSpinner()->isTurning());
}
