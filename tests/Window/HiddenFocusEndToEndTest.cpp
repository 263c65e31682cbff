#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarView.h"
#include "DesignSystem/DSButton.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/DayHeaderView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Window/ContentView.h"
#include "Window/MainWindow.h"
#include "Window/ToolbarSearchField.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/ButtonPress.h"
#include "support/ClickedButtons.h"

#include <QDialog>
#include <QLineEdit>
#include <QTextEdit>
#include <functional>
#include <string>
#include <vector>

namespace {

// The real window while the user writes in the composer, and what a view that hides or gives
// way does to the keys typed next.
class HiddenFocusEndToEndTest : public WindowEndToEndTest {
protected:
    void openWritingInTheComposer()
    {
        ASSERT_NO_FATAL_FAILURE(openOnTheComposer());
        ClickedButtons::typingAtTheEnd(*composer());
    }
    DayFeedView *feed() { return window().findChild<DayFeedView *>(); }
    SidebarView *sidebar() { return window().content()->findChild<SidebarView *>(); }
    QTextEdit *composer() { return feed()->composer()->editor(); }
    DayHeaderView *firstHeader() { return feed()->feed()->memoRow(0)->header(); }

    // A click, as the user's: the button keeps the focus where it was.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void clickEntry(const QString &title)
    {
        SidebarEntryRow *chosen = nullptr;
        for (SidebarEntryRow *row : sidebar()->entryRows())
            if (row->title() == title)
                chosen = row;
        ASSERT_NE(chosen, nullptr) << title.toStdString();
        sidebar()->ensureWidgetVisible(chosen);
        click(chosen);
    }

    // Every sheet or alert that shows.
    static int openDialogs()
    {
        int open = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget) && widget->isVisible())
                ++open;
        return open;
    }

    // What a stray key could change: the composer's text, the toolbar's search, the detail
    // view, the feed's modes and selection, the sheets open.
    std::string state()
    {
        DayFeedView *shownFeed = feed();
        const DayFeedController &controller = shownFeed->controller();
        return (composer()->toPlainText() + QLatin1Char('|') + window().searchField()->field()->text()
                + QLatin1Char('|') + QString::number(int(window().content()->controller().detail()))
                + QLatin1Char('|') + QString::number(controller.isBrowseMode())
                + QString::number(controller.batch().isSelecting()) + QString::number(controller.selectedCount())
                + QLatin1Char('|') + QString::number(openDialogs()))
            .toStdString();
    }
};

} // namespace

// Every mode and page switch a click makes while the caret is in the composer (browse mode,
// batch selection and a card chosen, each page of the sidebar and back to the feed, the
// sidebar hidden with the focus in it): the letter, Space and Return typed next open nothing
// and change nothing, as no control holds the keyboard; leaving browse mode gives the
// composer the keys again.
TEST_F(HiddenFocusEndToEndTest, AViewThatHidesHandsTheKeysToNoButton)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("东京的早晨")));
    const struct Row {
        std::string what;
        std::function<void()> change;
        // The keys go into the composer.
        bool intoComposer = false;
    } rows[] = {
        {"浏览", [this] { click(firstHeader()->browseButton()); }},
        {"浏览, 批量, then a card",
         [this] {
             click(firstHeader()->browseButton());
             click(firstHeader()->batchButton());
             QCoreApplication::processEvents();
             click(feed()->feed()->memoRow(0)->selectionLayer());
         }},
        {"浏览, then 退出浏览",
         [this] {
             click(firstHeader()->browseButton());
             click(firstHeader()->browseButton());
             waitUntil([this] { return composer()->hasFocus(); }, "the composer takes the keys again");
         },
         true},
        {"得到大脑", [this] { clickEntry(QStringLiteral("得到大脑")); }},
        {"回收站", [this] { clickEntry(QStringLiteral("回收站")); }},
        {"本月俯瞰", [this] { clickEntry(QStringLiteral("本月俯瞰")); }},
        {"日志记录", [this] { clickEntry(QStringLiteral("日志记录")); }},
        {"回收站, then the feed again by a quick filter",
         [this] {
             clickEntry(QStringLiteral("回收站"));
             sidebar()->model().setExpanded(SidebarModel::Group::allNotes, true);
             QCoreApplication::processEvents();
             SidebarEntryRow *filter = sidebar()->filterRows().first();
             sidebar()->ensureWidgetVisible(filter);
             click(filter);
         }},
        {"the sidebar hidden with its row reached by Tab",
         [this] {
             SidebarEntryRow *row = sidebar()->entryRows().first();
             row->setFocus(Qt::TabFocusReason);
             QTest::keyClick(row, Qt::Key_Backslash, Qt::ControlModifier);
             ASSERT_FALSE(sidebar()->isVisible());
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(openWritingInTheComposer());
        row.change();
        QCoreApplication::processEvents();
        const std::string before = state();
        const QString written = composer()->toPlainText();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (row.intoComposer)
            EXPECT_EQ(focus, composer());
        else
            EXPECT_FALSE(ButtonPress::takesKeys(focus)) << ButtonPress::describe(focus);
        for (const Qt::Key key : {Qt::Key_W, Qt::Key_Space, Qt::Key_Return}) {
            QWidget *typedOn = QApplication::focusWidget();
            QTest::keyClick(typedOn ? typedOn : &window(), key);
        }
        QCoreApplication::processEvents();
        if (row.intoComposer)
            EXPECT_TRUE(composer()->toPlainText().startsWith(written + QStringLiteral("w ")))
                << composer()->toPlainText().toStdString();
        else
            EXPECT_EQ(state(), before);
        EXPECT_EQ(openDialogs(), 0);
        EXPECT_TRUE(window().searchField()->field()->text().isEmpty());
    }
}
