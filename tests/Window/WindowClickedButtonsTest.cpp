#include "Browser/Sidebar/EntryCalendarView.h"
#include "Browser/Sidebar/SidebarView.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Window/ContentView.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/ClickedButtons.h"

namespace {

// The window's buttons outside the composer, on pages that take the focus by a click of their
// own (the sidebar, the feed), clicked while the user writes in the composer.
class WindowClickedButtonsTest : public WindowEndToEndTest {
protected:
    void openOnTheComposer()
    {
        scene.reset();
        app.reset();
        ASSERT_NO_FATAL_FAILURE(showWindow());
        waitUntil([this] { return feed() && feed()->composer() && feed()->composer()->isVisible(); }, "the composer");
        waitUntil([this] { return onlyCard() != nullptr; }, "the memo's card");
    }
    DayFeedView *feed() { return window().findChild<DayFeedView *>(); }
    SidebarView *sidebar() { return window().content()->findChild<SidebarView *>(); }
};

} // namespace

// The sidebar calendar's month arrow and a card's copy button on its hover toolbar: each
// click presses its button once, and the letter, blank and Return typed next go into the
// composer.
TEST_F(WindowClickedButtonsTest, AClickLeavesTheKeysInTheComposer)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("东京的早晨")));
    using Clicked = std::pair<QAbstractButton *, QWidget *>;
    const ClickedButtons::Row rows[] = {
        {.what = "the calendar's previous month",
         .open =
             [this] {
                 openOnTheComposer();
                 sidebar()->model().setExpanded(SidebarModel::Group::calendar, true);
                 QCoreApplication::processEvents();
                 auto *previous = sidebar()->findChild<QAbstractButton *>(QStringLiteral("previousMonth"));
                 return Clicked(previous, feed()->composer()->editor());
             }},
        {.what = "a card's 复制",
         .open =
             [this] {
                 openOnTheComposer();
                 MemoCardView *card = onlyCard();
                 hoverCard(card);
                 return Clicked(card->header()->toolbar()->button(MemoCardAction::copyBody),
                                feed()->composer()->editor());
             }},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
}
