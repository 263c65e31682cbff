/*
 * Works the trash page through its real widgets: typing, clicks, sheets, message boxes and
 * keyboard focus. Most tests fill the trash, show the view, act on a control and answer the
 * confirmation, then call settle() so that the queued operation ends before the trash or the disk
 * is checked. The view's own model is read beside the widgets to tell a wrong listing from a wrong
 * display. Sheets and questions are fetched from the view after the click that opens them. Focus
 * tests also need an active window before they send keys.
 */
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSThemeChange.h"
#include "TrashViewFixture.h"
#include "support/ButtonPress.h"
#include "support/ClickedButtons.h"
#include "support/FieldOwnedButtons.h"
#include "support/ManualAnimationClock.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

TEST_F(TrashViewTest, BadgeAndEmptyQuestionCountTheWholeTrash)
{
    trash({{today, QStringLiteral("one"), {QStringLiteral("keep")}},
           {today, QStringLiteral("two")},
           {today, QStringLiteral("three")}});
    shownView();
    // The search leaves one entry listed, while the badge and the question below still speak of 3:
    // emptying reaches entries that the search hides.
    QTest::keyClicks(view->searchField(), QStringLiteral("keep"));
    EXPECT_EQ(view->model().filteredEntries().size(), 1);
    EXPECT_EQ(view->badge()->text(), QStringLiteral("3"));

    view->emptyButton()->click();
    ASSERT_NE(view->confirmation(), nullptr);
    EXPECT_EQ(view->confirmation()->text(), QStringLiteral("确认清空回收站？"));
    EXPECT_EQ(view->confirmation()->informativeText(),
              QStringLiteral("将永久删除回收站中的所有 3 条笔记，此操作不可撤销。"));
    // Refusing the question must leave the trash whole, including the two entries that were not
    // listed.
    answerMessageBox(view->confirmation(), QStringLiteral("取消"));
    settle();
    EXPECT_EQ(model->trashEntries().size(), 3);
}

// A long trash makes the texts and widgets of the rows near the visible area only, when it
// opens and for each key of a search.
TEST_F(TrashViewTest, ALongTrashMakesOnlyTheRowsNearTheVisibleArea)
{
    QList<Note> notes;
    // i % 25 spreads the notes over 25 days with ten notes each, so the list is long in entries as
    // well as in days.
    for (int i = 0; i < 250; ++i)
        notes.append(
            {today.addDays(-(i % 25)), QStringLiteral("第 %1 条 memo 的正文").arg(i), {QStringLiteral("tag")}});
    trash(notes);
    shownView();
    TrashListView *list = view->list();
    ASSERT_EQ(list->listModel().rowCount(), 251) << "the select-all line and every entry";
    // The lower bound shows that rows were really made; without it an empty area would pass the
    // upper limits too.
    EXPECT_GT(list->listModel().derivedRowCount(), 0);
    EXPECT_LT(list->listModel().derivedRowCount(), 60);
    EXPECT_LT(list->area()->liveWidgetCount(), 60);

    // "memo" stands in the bodies and not in the tags, so the full-text mode is needed to keep all
    // 250 entries listed. The list then stays as long as before while each typed letter starts a
    // search.
    view->searchModes()->button(int(TrashBrowserModel::SearchMode::fullText))->click();
    QTest::keyClicks(view->searchField(), QStringLiteral("memo"));
    ASSERT_EQ(view->model().filteredEntries().size(), 250);
    EXPECT_LT(list->listModel().derivedRowCount(), 60);
    EXPECT_LT(list->area()->liveWidgetCount(), 60);
}

TEST_F(TrashViewTest, DeletingTheSelectionAsksWithNotesAndAttachments)
{
    trash({{today, QStringLiteral("one"), {}, QStringLiteral("09:30"), {QStringLiteral("a.png")}},
           {today,
            QStringLiteral("two"),
            {},
            QStringLiteral("09:30"),
            {QStringLiteral("b.png"), QStringLiteral("c.png")}},
           {today, QStringLiteral("kept")}});
    shownView();
    // The marks are clicked one after the other and add up to a selection of two; "kept" stays
    // outside it.
    clickMark(QStringLiteral("one"));
    clickMark(QStringLiteral("two"));
    ASSERT_TRUE(view->deleteSelectedButton()->isVisible());

    view->deleteSelectedButton()->click();
    EXPECT_EQ(view->confirmation()->text(), QStringLiteral("确认批量删除？"));
    EXPECT_EQ(view->confirmation()->informativeText(),
              QStringLiteral("将永久删除 2 条笔记（含 3 个附件），此操作不可撤销。"));
    answerMessageBox(view->confirmation(), QStringLiteral("删除"));
    settle();
    EXPECT_EQ(bodiesOf(model->trashEntries()), QStringList({QStringLiteral("kept")}));
    // The deleted entries also leave the selection, and with nothing selected the button hides.
    EXPECT_FALSE(view->deleteSelectedButton()->isVisible());
}

TEST_F(TrashViewTest, RestoringTheSelectionBringsBackEntriesTheSearchHides)
{
    trash({{today, QStringLiteral("listed"), {QStringLiteral("x")}}, {today, QStringLiteral("hidden")}});
    shownView();
    clickMark(QStringLiteral("listed"));
    clickMark(QStringLiteral("hidden"));
    // The search comes after the marks, so "hidden" is selected but not listed when the restore
    // button is clicked.
    QTest::keyClicks(view->searchField(), QStringLiteral("x"));
    ASSERT_EQ(view->model().filteredEntries().size(), 1);

    view->restoreSelectedButton()->click();
    settle();
    EXPECT_TRUE(model->trashEntries().isEmpty());
    EXPECT_TRUE(onDisk(today, 1).has_value());
    EXPECT_TRUE(onDisk(today, 2).has_value());
}

// The emptying joins the queue behind the restore that is still running.
TEST_F(TrashViewTest, EmptyingWaitsForARunningRestore)
{
    trash({{today, QStringLiteral("back")}, {today, QStringLiteral("gone")}});
    shownView();
    // The question is opened before the restore starts and is left unanswered, so that its answer
    // can arrive while the restore is running.
    view->emptyButton()->click();
    QMessageBox *question = view->confirmation();

    // The restore button belongs to the hovered row, so a row has to be hovered before the button
    // can be used.
    view->list()->setHoveredId(idOf(QStringLiteral("back")));
    ASSERT_TRUE(view->list()->hoverButtons()->isVisible());
    view->list()->hoverButtons()->restoreButton()->click();
    // Without this guard the restore could already be over and the test would show nothing about
    // waiting.
    ASSERT_TRUE(model->isPerformingTrashOperation());
    EXPECT_TRUE(view->busyLabel()->isVisible());

    answerMessageBox(question, QStringLiteral("清空"));
    settle();
    EXPECT_TRUE(model->trashEntries().isEmpty());
    // "back" was trashed first and so is note 1 of the day. It must be on disk although the
    // emptying was confirmed during its restore; note 2 was still in the trash and is gone.
    const std::optional<Memo> restored = onDisk(today, 1);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->body, QStringLiteral("back"));
    EXPECT_FALSE(onDisk(today, 2).has_value());
}

TEST_F(TrashViewTest, DateRangeSheetCountsAndHandsItsEntriesToTheConfirmation)
{
    trash({{QDate(2024, 3, 1), QStringLiteral("a")},
           {QDate(2024, 3, 3), QStringLiteral("b")},
           {QDate(2024, 3, 4), QStringLiteral("c")}});
    shownView();
    view->dateRangeButton()->click();
    // The sheet may be destroyed once it closes. QPointer turns null then, which is why the later
    // check accepts a missing sheet as well as a hidden one.
    QPointer<TrashDateRangeSheet> sheet = view->dateRangeSheet();
    ASSERT_NE(sheet, nullptr);

    // A start after the end is accepted by the fields but holds no notes, and the delete button is
    // disabled for it.
    sheet->startEdit()->setDate(QDate(2024, 3, 5));
    sheet->endEdit()->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("该范围内没有笔记"));
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());

    sheet->startEdit()->setDate(QDate(2024, 3, 1));
    sheet->endEdit()->setDate(QDate(2024, 3, 3));
    EXPECT_EQ(sheet->countLabel()->text(), QStringLiteral("将删除 2 条笔记"));
    sheet->deleteButton()->click();
    // Pending events run here, before the closing of the sheet is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(view->confirmation()->informativeText(), QStringLiteral("将永久删除 2 条笔记，此操作不可撤销。"));
    answerMessageBox(view->confirmation(), QStringLiteral("删除"));
    settle();
    // The range ends on 3 March, so the note of 4 March stays.
    EXPECT_EQ(bodiesOf(model->trashEntries()), QStringList({QStringLiteral("c")}));
    EXPECT_EQ(backedUpOperations, QStringList({QStringLiteral("按日期范围删除")}));
}

// Through a change of theme the count keeps the colour its range gives it: the error colour
// while the range holds entries, grey while it holds none.
TEST_F(TrashViewTest, DateRangeCountKeepsTheColourOfItsRangeThroughAThemeChange)
{
    // Starting from morning makes the first switch below, to ink, a real change.
    DS::Theme::store(DS::Theme::morning);
    trash({{QDate(2024, 3, 1), QStringLiteral("a")}});
    shownView();
    view->dateRangeButton()->click();
    QPointer<TrashDateRangeSheet> sheet = view->dateRangeSheet();
    ASSERT_NE(sheet, nullptr);
    // With the end on 3 March, a start on 1 March takes in the note and a start on 2 March misses
    // it. The table keeps functions instead of colours, because a colour read now would belong to
    // the theme of this moment.
    const struct {
        QDate start;
        QColor (*colour)();
    } ranges[] = {{QDate(2024, 3, 1), &DS::Colors::error}, {QDate(2024, 3, 2), &DS::Colors::tertiaryText}};
    for (const auto &[start, colour] : ranges) {
        sheet->startEdit()->setDate(start);
        sheet->endEdit()->setDate(QDate(2024, 3, 3));
        for (DS::Theme theme : {DS::Theme::ink, DS::Theme::morning}) {
            DS::Theme::store(theme);
            // Storing the theme is followed by the announcement, and the label is read after it;
            // colour() is likewise called under the new theme.
            DSThemeChange::announce();
            EXPECT_EQ(sheet->countLabel()->palette().color(QPalette::WindowText), colour())
                << sheet->countLabel()->text().toStdString() << " in " << theme.rawValue().toStdString();
        }
    }
    DS::Theme::store(DS::Theme::morning);
}

// The sheet's buttons take Return while they hold the focus, as Space; Return in a date
// field presses neither.
TEST_F(TrashViewTest, DateRangeSheetButtonsTakeReturnOnlyWhenFocused)
{
    trash({{QDate(2024, 3, 1), QStringLiteral("a")}, {QDate(2024, 3, 4), QStringLiteral("c")}});
    shownView();
    // Opens a fresh sheet over a range that holds one note, so its delete button has something to
    // do, and waits until the sheet is the active window: keyboard focus needs that.
    const auto openSheet = [this] {
        view->dateRangeButton()->click();
        TrashDateRangeSheet *sheet = view->dateRangeSheet();
        EXPECT_NE(sheet, nullptr);
        sheet->startEdit()->setDate(QDate(2024, 3, 1));
        sheet->endEdit()->setDate(QDate(2024, 3, 3));
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; }));
        return QPointer<TrashDateRangeSheet>(sheet);
    };
    // Pointers to the two getters let one body test both date fields.
    for (QDateEdit *(TrashDateRangeSheet::*field)() const :
         {&TrashDateRangeSheet::startEdit, &TrashDateRangeSheet::endEdit}) {
        QPointer<TrashDateRangeSheet> sheet = openSheet();
        (sheet->*field)()->setFocus(Qt::TabFocusReason);
        QTest::keyClick((sheet->*field)(), Qt::Key_Return);
        EXPECT_TRUE(sheet && sheet->isVisible()) << "Return in a date field";
        EXPECT_EQ(view->confirmation(), nullptr);
        // Closes the sheet so that the next round opens one of its own.
        sheet->reject();
    }

    QPointer<TrashDateRangeSheet> sheet = openSheet();
    sheet->deleteButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->deleteButton(), Qt::Key_Return);
    // The sheet was opened for a range with a note, so Return on the delete button leads to the
    // question. It is refused here, which leaves both notes for the last check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    ASSERT_NE(view->confirmation(), nullptr);
    answerMessageBox(view->confirmation(), QStringLiteral("取消"));

    sheet = openSheet();
    sheet->cancelButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet->cancelButton(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // Return on the cancel button closes the sheet without asking anything.
    EXPECT_EQ(view->confirmation(), nullptr);
    settle();
    EXPECT_EQ(model->trashEntries().size(), 2) << "nothing deleted";
}

// The search's clear button leaves the focus in the search field.
TEST_F(TrashViewTest, TheSearchClearButtonLeavesTheFocusInTheSearchField)
{
    trash({{today, QStringLiteral("one")}, {today, QStringLiteral("two")}});
    // The lambda hands over the button to click and the field that must keep the focus. The text
    // is set first, so there is something to clear.
    FieldOwnedButtons::check(
        {.what = "the search's clear button", .open = [this]() -> std::pair<QAbstractButton *, QLineEdit *> {
             TrashBrowserView &trashView = shownView();
             trashView.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&trashView));
             trashView.searchField()->setText(QStringLiteral("o"));
             return {trashView.clearSearchButton(), trashView.searchField()};
         }});
    // The "o" is gone and the model holds the later text, so the search still follows its field
    // after the clearing.
    EXPECT_EQ(view->model().searchText(), QStringLiteral("ab"));
}

// The window keeps its pages: coming back to the trash starts it afresh all the same.
TEST_F(TrashViewTest, ShowingThePageAgainStartsAfresh)
{
    trash({{today, QStringLiteral("one"), {QStringLiteral("x")}}});
    shownView();
    // Search, selection and sort order are all moved off their starting values, so a part that is
    // not reset would show.
    view->searchField()->setText(QStringLiteral("x"));
    view->model().toggleSelected(idOf(QStringLiteral("one")));
    view->model().setSortOrder(TrashBrowserModel::SortOrder::tag);
    // The same view object is hidden and shown again; a new one would start afresh in any case.
    view->hide();
    view->show();
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    EXPECT_TRUE(view->model().selectedIds().isEmpty());
    EXPECT_EQ(view->model().sortOrder(), TrashBrowserModel::SortOrder::deleteTime);
    EXPECT_FALSE(view->selectNoneButton()->isVisible());
}

// While an operation runs the trash's controls are disabled, and emptying hides them: the
// keyboard focus stays in the trash all the same, never jumping to the window's other
// fields (a toolbar search field before it here), and goes back where it was when it can
// (the emptied trash's button, reached by Tab, is gone: the focus stays in its place, on
// nothing). A click on a row's hover button leaves the focus where it was, in the trash's
// search field: the button itself fades out and hides with its row, and a letter typed then
// stays in the trash.
TEST_F(TrashViewTest, TheFocusStaysInTheTrashThroughAnOperation)
{
    // Animations follow this clock, so the fade of the hover buttons is ended below by advancing
    // it and not by real waiting.
    ManualAnimationClock animationClock;
    struct Case {
        const char *name;
        std::function<void(TrashBrowserView &)> act;
        // Null means that no certain widget is expected: the focus must still be in the trash, but
        // on something that takes no key presses.
        std::function<QWidget *(TrashBrowserView &)> focusedAfter;
    };
    const QList<Case> cases{
        {"emptied from the header's button",
         [](TrashBrowserView &trashView) {
             trashView.emptyButton()->setFocus(Qt::TabFocusReason);
             QTest::mouseClick(trashView.emptyButton(), Qt::LeftButton);
             answerMessageBox(trashView.confirmation(), QStringLiteral("清空"));
         },
         [](TrashBrowserView &) -> QWidget * { return nullptr; }},
        {"an entry restored from the search field",
         [this](TrashBrowserView &trashView) {
             trashView.searchField()->setFocus();
             trashView.list()->setHoveredId(idOf(QStringLiteral("one")));
             ASSERT_TRUE(trashView.list()->hoverButtons()->isVisible());
             // click() presses the button without a mouse event; the next case sends a real mouse
             // click, which could also move the focus.
             trashView.list()->hoverButtons()->restoreButton()->click();
         },
         [](TrashBrowserView &trashView) -> QWidget * { return trashView.searchField(); }},
        {"an entry restored by a click on its arrow, from the search field",
         [this](TrashBrowserView &trashView) {
             trashView.searchField()->setFocus();
             trashView.list()->setHoveredId(idOf(QStringLiteral("one")));
             ASSERT_TRUE(trashView.list()->hoverButtons()->isVisible());
             QTest::mouseClick(trashView.list()->hoverButtons()->restoreButton(), Qt::LeftButton);
         },
         [](TrashBrowserView &trashView) -> QWidget * { return trashView.searchField(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In each case "one" leaves the trash, emptied or restored, so idOf() in the next round
        // finds the entry trashed here.
        trash({{today, QStringLiteral("one")}, {today, QStringLiteral("two")}});
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // This field stands before the trash in the window and is where a lost focus could land.
        auto *toolbarSearch = new QLineEdit(&window);
        column->addWidget(toolbarSearch);
        auto *trashView = new TrashBrowserView(setup(), &window);
        column->addWidget(trashView);
        window.resize(760, 600);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // With no focus widget at all this is false: isAncestorOf() finds nothing for null. The
        // focus must therefore rest on the view or on something inside it.
        const auto focusInTrash = [&] {
            QWidget *focused = QApplication::focusWidget();
            return focused == trashView || trashView->isAncestorOf(focused);
        };
        const auto focusName = [] {
            QWidget *focused = QApplication::focusWidget();
            return focused ? std::string(focused->metaObject()->className()) : std::string("nothing");
        };

        c.act(*trashView);
        // The focus is checked first while the operation still runs and the controls are disabled,
        // then again after settle().
        ASSERT_TRUE(model->isPerformingTrashOperation());
        EXPECT_TRUE(focusInTrash()) << "while busy: " << focusName();
        settle();
        EXPECT_FALSE(model->isPerformingTrashOperation());
        // The hover buttons of a row that went fade out and hide.
        animationClock.advance(1s);
        if (QWidget *after = c.focusedAfter(*trashView)) {
            EXPECT_EQ(QApplication::focusWidget(), after) << focusName();
        } else {
            EXPECT_TRUE(focusInTrash()) << focusName();
            EXPECT_FALSE(ButtonPress::takesKeys(QApplication::focusWidget())) << focusName();
        }
        // The key goes to whatever holds the focus, as a typed letter would, and must not show up
        // in the toolbar field.
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClick(focused, Qt::Key_X);
        EXPECT_TRUE(toolbarSearch->text().isEmpty()) << "a typed letter stays in the trash";
    }
}

// The trash's buttons clicked while the user types a search: a search mode, "全不选", the
// hovered row's restore (its row goes with it) and a row's selection mark. Each click presses
// its button once; the letter, blank and Return typed next go into the search field.
TEST_F(TrashViewTest, AClickLeavesTheKeysInTheSearchField)
{
    using Clicked = std::pair<QAbstractButton *, QWidget *>;
    // The window has to be active before the keys are sent, or the search field would not get
    // them.
    const auto showTwo = [this] {
        trash({{today, QStringLiteral("one")}, {today, QStringLiteral("two")}});
        shownView();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    };
    // The button is passed as a function because it can be looked up only after showTwo() has made
    // the view and its rows. Both are captured by value, since the returned opener is called after
    // this function has ended.
    const auto open = [this, showTwo](std::function<QAbstractButton *()> button) {
        return [this, showTwo, button] {
            showTwo();
            return Clicked(button(), view->searchField());
        };
    };
    const ClickedButtons::Row rows[] = {
        {.what = "全文",
         .open = open([this] { return view->searchModes()->button(int(TrashBrowserModel::SearchMode::fullText)); })},
        {.what = "全不选", .open = open([this] {
                               // The button is hidden while nothing is selected, so an entry is
                               // selected first.
                               view->model().toggleSelected(idOf(QStringLiteral("one")));
                               return view->selectNoneButton();
                           })},
        {.what = "a row's restore",
         .open = open([this] {
             // Hovering comes before the lookup, so that the button belongs to the row of "one".
             view->list()->setHoveredId(idOf(QStringLiteral("one")));
             return view->list()->hoverButtons()->restoreButton();
         }),
         .settle = [this] { settle(); }},
        {.what = "a row's selection mark",
         .open =
             [this, showTwo] {
                 // The mark is a place within the row and not a button of its own, so its presses
                 // are counted by the model's selectionChanged signal.
                 showTwo();
                 const auto [row, mark] = markOf(QStringLiteral("one"));
                 return ClickedButtons::Target(
                     row, view->searchField(),
                     ClickedButtons::counting(&view->model(), &TrashBrowserModel::selectionChanged), mark);
             }},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
}

TEST_F(TrashViewTest, EmptyStatesNameTheTrashOrTheSearch)
{
    // The view is shown before anything is trashed, so the controls that need entries are hidden
    // and the title speaks of the trash itself.
    shownView();
    EXPECT_FALSE(view->badge()->isVisible());
    EXPECT_FALSE(view->emptyButton()->isVisible());
    EXPECT_FALSE(view->searchBar()->isVisible());
    EXPECT_EQ(view->emptyTitle()->text(), QStringLiteral("回收站为空"));

    trash({{today, QStringLiteral("one")}});
    // The trash now has an entry that the search does not find, so the title names the search. The
    // query holds markup on purpose: it must appear as typed, which the plain-text format ensures.
    view->searchField()->setText(QStringLiteral("<b>无</b>"));
    EXPECT_EQ(view->emptyTitle()->text(), QStringLiteral("没有找到\"<b>无</b>\""));
    EXPECT_EQ(view->emptyTitle()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->emptyLine()->text(), QStringLiteral("换个关键词，或切换标签/全文搜索"));
}

} // namespace
