/*
 * Clicks one control after another while the user is writing in the composer, and checks that the
 * click works once and that the keys typed next reach the right field. The cases stand in a table:
 * a row's function brings the window into position and returns the widget to click and the widget
 * that must get the keys, in many rows also a signal to count and a point to click. A shared
 * checker goes through the table. One memo, dated today and tagged, supplies the card, the chip
 * and the tag row.
 */
#include "Browser/Sidebar/EntryCalendarView.h"
#include "Browser/Sidebar/EntryHeatmapView.h"
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarGroupLabel.h"
#include "Browser/Sidebar/SidebarPinnedHeader.h"
#include "Browser/Sidebar/SidebarTagTreeView.h"
#include "Browser/Sidebar/SidebarView.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardTagChip.h"
#include "Editor/Card/MemoCardTagRow.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/DayFeed/BatchSelection.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/DayHeaderView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Window/ContentView.h"
#include "Window/MainWindow.h"
#include "Window/ToolbarSearchField.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/ClickedButtons.h"


namespace {

// The window's buttons outside the composer, on pages that take the focus by a click of their
// own (the sidebar, the feed), clicked while the user writes in the composer.
class WindowClickedButtonsTest : public WindowEndToEndTest {
protected:
    // Looked up on each call and not kept, so the result belongs to the window as it stands at
    // that moment.
    DayFeedView *feed() { return window().findChild<DayFeedView *>(); }
    SidebarView *sidebar() { return window().content()->findChild<SidebarView *>(); }
    // Needs an open window that shows the feed, as neither step tests for null.
    QWidget *composerEditor() { return feed()->composer()->editor(); }
    // The window on the composer with a sidebar group open.
    SidebarView &openWithGroup(SidebarModel::Group group)
    {
        // The window has to be open before its sidebar can be found. Events are processed after
        // the group is expanded, so that its contents are in place when a row asks for a child or
        // a cell.
        openOnTheComposer();
        sidebar()->model().setExpanded(group, true);
        QCoreApplication::processEvents();
        return *sidebar();
    }
};

} // namespace

// The sidebar calendar's month arrow and a card's copy button on its hover toolbar; the
// sidebar's chevron, group header, the pinned header's title and pin, quick filter, a
// calendar day, a heat-map square and a tag's label; a card's tag chip and count: each click
// presses its button once, and the letter, blank and Return typed next go into the composer.
// In batch selection, where the composer is away, a card's selection layer leaves them in
// the toolbar's search field.
TEST_F(WindowClickedButtonsTest, AClickLeavesTheKeysInTheComposer)
{
    Memo memo = StorageTestKit::memo(1, QStringLiteral("东京的早晨"));
    memo.tags = {QStringLiteral("旅行")};
    // Written before the first row opens the window, since the rows rely on the card and the tag
    // being there.
    StorageTestKit::put(root, today, memo);
    using Clicked = std::pair<QAbstractButton *, QWidget *>;
    using Target = ClickedButtons::Target;
    // A function and not a ready counter: it must attach to the model of the sidebar that is
    // present once the row has opened the window.
    const auto expansions = [this] {
        return ClickedButtons::counting(&sidebar()->model(), &SidebarModel::expansionChanged);
    };
    // The functions run when the checker reaches their row, so no widget is looked up before its
    // window state has been set up.
    const ClickedButtons::Row rows[] = {
        {.what = "the calendar's previous month",
         .open =
             [this] {
                 SidebarView &sidebar = openWithGroup(SidebarModel::Group::calendar);
                 auto *previous = sidebar.findChild<QAbstractButton *>(QStringLiteral("previousMonth"));
                 // A pair is enough here, as the target is a button whose own clicks can be
                 // counted. The other form names the signal to count.
                 return Clicked(previous, composerEditor());
             }},
        {.what = "a card's 复制",
         .open =
             [this] {
                 openOnTheComposer();
                 MemoCardView *card = onlyCard();
                 // The pointer is put over the card first, because the button sits on the toolbar
                 // shown on hover.
                 hoverCard(card);
                 return Clicked(card->header()->toolbar()->button(MemoCardAction::copyBody), composerEditor());
             }},
        {.what = "a group's chevron",
         .open =
             [&] {
                 openOnTheComposer();
                 // Counting the changes catches a click handled twice, which would open and close
                 // the group and leave it looking untouched.
                 return Target(sidebar()->disclosure(SidebarModel::Group::allNotes), composerEditor(), expansions());
             }},
        {.what = "a group's header",
         .open =
             [&] {
                 openOnTheComposer();
                 return Target(sidebar()->header(SidebarModel::Group::allNotes), composerEditor(), expansions());
             }},
        {.what = "the pinned header's title",
         .open =
             [&] {
                 openOnTheComposer();
                 return Target(sidebar()->pinnedHeader(), composerEditor(), expansions());
             }},
        {.what = "the pinned header's pin",
         .open =
             [&] {
                 openOnTheComposer();
                 // The pin is counted through the same model signal as the folding controls, not
                 // through a click signal of its own.
                 return Target(sidebar()->pinnedHeader()->pinButton(), composerEditor(), expansions());
             }},
        {.what = "a quick filter",
         .open =
             [this] {
                 SidebarView &sidebar = openWithGroup(SidebarModel::Group::allNotes);
                 // Taking the first row requires a list that is not empty.
                 SidebarEntryRow *filter = sidebar.filterRows().first();
                 return Target(filter, composerEditor(), ClickedButtons::counting(filter, &SidebarEntryRow::clicked));
             }},
        {.what = "a calendar day",
         .open =
             [this] {
                 // The calendar is one widget with many cells, so the click needs a point: the
                 // middle of today's cell.
                 auto *calendar = openWithGroup(SidebarModel::Group::calendar).findChild<EntryCalendarView *>();
                 return Target(calendar, composerEditor(),
                               ClickedButtons::counting(calendar, &EntryCalendarView::daySelected),
                               calendar->cellRect(today).center());
             }},
        {.what = "a heat-map square",
         .open =
             [this] {
                 // The heat map sits in the same group as the calendar and is likewise clicked at
                 // the middle of today's square.
                 auto *heatmap = openWithGroup(SidebarModel::Group::calendar).findChild<EntryHeatmapView *>();
                 return Target(heatmap, composerEditor(),
                               ClickedButtons::counting(heatmap, &EntryHeatmapView::daySelected),
                               heatmap->cellRect(today).center());
             }},
        {.what = "a tag's label",
         .open =
             [this] {
                 SidebarView &sidebar = openWithGroup(SidebarModel::Group::allTags);
                 SidebarTagTreeView *tree = sidebar.tree(TagScope::all);
                 // The tag's row comes only after the memo has been loaded; until then its
                 // rectangle is invalid and its centre would be no place to click.
                 waitUntil([tree] { return tree->labelRect(QStringLiteral("旅行")).isValid(); }, "the tag's row");
                 // The viewport is the target because a scrolling view receives its mouse events
                 // there, while the selection is counted on the sidebar's model.
                 return Target(tree->viewport(), composerEditor(),
                               ClickedButtons::counting(&sidebar.model(), &SidebarModel::selectedTagChanged),
                               tree->labelRect(QStringLiteral("旅行")).center());
             }},
        {.what = "a card's tag chip",
         .open =
             [this] {
                 openOnTheComposer();
                 auto *chip = onlyCard()->findChild<MemoCardTagChip *>();
                 return Target(chip, composerEditor(), ClickedButtons::counting(chip, &MemoCardTagChip::clicked));
             }},
        {.what = "a card's count",
         .open =
             [this] {
                 openOnTheComposer();
                 MemoCardTagRow *tags = onlyCard()->tagRow();
                 // The button is clicked but the signal is counted on the row that owns it, so
                 // passing the click on is covered as well.
                 return Target(tags->countButton(), composerEditor(),
                               ClickedButtons::counting(tags, &MemoCardTagRow::countClicked));
             }},
        {.what = "a card's selection layer",
         .open =
             [this] {
                 openOnTheComposer();
                 MemoFeedView *feedRows = feed()->feed();
                 // Browsing is switched on first and batch selection after it. The row is fetched
                 // anew for each step, so a row rebuilt by the click before does no harm.
                 feedRows->memoRow(0)->header()->browseButton()->click();
                 feedRows->memoRow(0)->header()->batchButton()->click();
                 // Lets the change of mode take effect before the selection layer is fetched and
                 // the search field is named as the place for the keys.
                 QCoreApplication::processEvents();
                 return Target(feedRows->memoRow(0)->selectionLayer(), window().searchField()->field(),
                               ClickedButtons::counting(&feed()->controller().batch(), &BatchSelection::changed));
             }},
    };
    // The rows share one data root and run in table order, so a later row sees the memo as the
    // earlier ones left it.
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
}
