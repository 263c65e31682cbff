/*
 * Changes the colour theme in the running window and checks two things: that the user's place
 * survives, and that no colour of the former theme remains. Both tests go from the morning theme
 * to ink and back, once through the scene and once through the settings. The first takes a Place
 * before and after each change and compares the two; the second opens as many screens as it can
 * beforehand, so that their widgets exist when the theme changes. Rows are built and measured over
 * several turns of the event loop, so the tests wait for them before they compare.
 */
#include "Browser/MonthOverview/MonthOverviewView.h"
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarTagTreeView.h"
#include "Browser/Sidebar/SidebarView.h"
#include "Core/Ui/VirtualRowArea.h"
#include "DesignSystem/DSTheme.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Settings/AppearanceTab.h"
#include "Settings/ColorThemeRow.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsTab.h"
#include "WindowEndToEndFixture.h"
#include "support/ApplicationStyleScope.h"
#include "support/ThemeLeftovers.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <tuple>

namespace {

// The real window, in the application's own style, with a month of memos under nested tags.
class ThemeChangeEndToEndTest : public WindowEndToEndTest {
protected:
    ThemeChangeEndToEndTest()
    {
        // The stored theme outlives a single test. It is set before the application is built and
        // put back by the destructor, so a test that ends in ink does not pass that on.
        DS::Theme::store(DS::Theme::morning);
        // Three days in a row make the month's thread of the tag.
        const QDate first(today.year(), today.month(), 1);
        for (int i = 1; i <= 12; ++i) {
            Memo memo =
                StorageTestKit::memo(i, QStringLiteral("第 %1 条读书笔记，写得长一些，好让这一列能够滚动。").arg(i));
            // Odd numbers get the nested tag and even ones its parent, six memos each. The six of
            // 读书/小说 are the rows the feed is expected to show later.
            memo.tags = {i % 2 ? QStringLiteral("读书/小说") : QStringLiteral("读书")};
            // i % 3 spreads the memos over the first three days of the month, four on each.
            StorageTestKit::put(root, first.addDays(i % 3), memo);
        }
    }
    ~ThemeChangeEndToEndTest() override { DS::Theme::store(DS::Theme::morning); }

    SidebarView *sidebar() { return window().content()->findChild<SidebarView *>(); }
    SidebarEntryRow *entry(const QString &title)
    {
        // Gives the first row with this title, or null when there is none.
        for (SidebarEntryRow *row : sidebar()->entryRows())
            if (row->title() == title)
                return row;
        return nullptr;
    }

    // Rows measured as they come into view move the list on a few turns more.
    static void settle()
    {
        // A fixed number of turns with no condition. It serves the test that compares no scroll
        // position; where positions count, waitUntilStill() is used.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }
    // Rows beyond the visible area are built and measured one per turn of the event loop, and
    // each may move the list on: the rows stand still once a turn leaves them as they were.
    static void waitUntilStill(const VirtualRowArea &rows)
    {
        // Four values that change when a row is built or measured or the list moves: the rows
        // built, their total height, the scroll position and its maximum.
        const auto picture = [&rows] {
            return std::tuple(rows.builtRows(), rows.heights().total(), rows.verticalScrollBar()->value(),
                              rows.verticalScrollBar()->maximum());
        };
        auto before = picture();
        // One turn has to pass before the first comparison. Without it the two pictures could be
        // equal just because nothing had run yet.
        QCoreApplication::processEvents();
        waitUntil(
            [&] {
                const auto now = picture();
                const bool still = now == before;
                // Each poll is compared with the one before it, not with the start, so the rows
                // may move for as long as they need before they rest.
                before = now;
                return still;
            },
            "the rows stand still");
    }

    ApplicationStyleScope style;
};

// What a theme change must leave as it was.
struct Place {
    // A QPointer turns null when its widget is deleted. A window built anew thus shows up as a
    // null in the earlier Place, where a plain pointer could by chance equal the address of a new
    // widget.
    QPointer<QWidget> content;
    QPointer<QWidget> detail;
    QPointer<QWidget> focus;
    MainWindowController::Detail shown;
    std::optional<QString> selectedTag;
    QSet<QString> openPaths;
    int scroll = 0;
};

void expectSamePlace(const Place &now, const Place &before)
{
    // Two null pointers would compare equal, so the widget must also exist now. If the old one was
    // deleted, before holds null and the comparison fails.
    EXPECT_TRUE(now.content && now.content == before.content) << "the content is the same";
    EXPECT_TRUE(now.detail && now.detail == before.detail) << "the detail view is the same";
    EXPECT_TRUE(now.focus && now.focus == before.focus) << "the focus stays";
    EXPECT_EQ(now.shown, before.shown);
    EXPECT_EQ(now.selectedTag, before.selectedTag);
    EXPECT_EQ(now.openPaths, before.openPaths);
    EXPECT_EQ(now.scroll, before.scroll);
}

// A theme change repaints the window in the new colours: the same widgets stay, with the
// view, the sidebar's selection and what it unfolded, the scroll position and the keyboard
// focus as they were. Both ways: from the toolbar's scene with a tag's feed shown, and from
// the settings' 外观 over the month overview.
TEST_F(ThemeChangeEndToEndTest, AThemeChangeKeepsTheViewTheSidebarAndTheFocus)
{
    // A failed ASSERT inside showWindow() returns from that function only; this wrapper ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(showWindow());
    SidebarModel &tags = sidebar()->model();
    // One row at the top level, 读书, with 读书/小说 nested below it.
    waitUntil([&] { return tags.treeModel(TagScope::all).rowCount() == 1; }, "the tag tree loads");
    tags.setExpanded(SidebarModel::Group::allTags, true);
    QCoreApplication::processEvents();
    SidebarTagTreeView *tree = sidebar()->tree(TagScope::all);
    // The child's label can be clicked once its parent is open. The open parent is also part of
    // the state compared later, in openPaths.
    tree->expand(tags.treeModel(TagScope::all).indexOfTag(QStringLiteral("读书")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->labelRect(QStringLiteral("读书/小说")).center());
    waitUntil([&] { return app->viewModel().currentFilterTag() == QStringLiteral("读书/小说"); }, "the tag's feed");
    // Gives the tree the keyboard focus explicitly, so there is a known focus to keep.
    tree->setFocus(Qt::TabFocusReason);
    // Looked up anew each time: a window built anew would have other widgets.
    const auto placeNow = [&] {
        ContentView *content = window().content();
        SidebarView *column = sidebar();
        const auto *rows = content->currentDetailPage()->findChild<VirtualRowArea *>();
        // A page without a row area reports -1, which cannot be mistaken for a list scrolled to
        // its top.
        return Place{content,
                     content->currentDetailPage(),
                     QApplication::focusWidget(),
                     content->controller().detail(),
                     column->model().selectedTag(),
                     column->tree(TagScope::all)->openPaths(),
                     rows ? rows->verticalScrollBar()->value() : -1};
    };
    const auto sampledColours = [&](DS::Theme theme) {
        const DS::Palette &palette = theme.palette();
        ContentView *content = window().content();
        EXPECT_EQ(window().palette().color(QPalette::Window), palette.appBackground);
        EXPECT_EQ(content->sidebarColumn()->palette().color(QPalette::Window), palette.sidebarBackground);
        // The palettes show what colour was set, this pixel what was painted. It lies 4 pixels in
        // from the content's lower left corner, inside the sidebar's column.
        EXPECT_EQ(window()
                      .grab(QRect(content->mapTo(&window(), QPoint(4, content->height() - 4)), QSize(1, 1)))
                      .toImage()
                      .pixelColor(0, 0),
                  palette.sidebarBackground);
    };

    auto *feedArea = window().content()->currentDetailPage()->findChild<VirtualRowArea *>();
    ASSERT_NE(feedArea, nullptr);
    // The tag's six memos, not the rows the feed shows while its timeline loads.
    const DayFeedController &feed = window().findChild<DayFeedView *>()->controller();
    waitUntil([&] { return !app->viewModel().isLoadingTimeline() && feed.rowCount() == 6; },
              "the tag's memos in the feed");
    // With no range to scroll, the position would be 0 before and after, and comparing it would
    // prove nothing.
    ASSERT_GT(feedArea->verticalScrollBar()->maximum(), 0) << "the tag's memos fill the feed";
    // Halfway down, a jump to either end would be noticed.
    feedArea->verticalScrollBar()->setValue(feedArea->verticalScrollBar()->maximum() / 2);
    // Rows measured after the jump can still shift the position, so the Place is taken once they
    // rest.
    waitUntilStill(*feedArea);
    const Place tagFeed = placeNow();
    ASSERT_EQ(tagFeed.selectedTag, QStringLiteral("读书/小说"));
    ASSERT_TRUE(tagFeed.openPaths.contains(QStringLiteral("读书")));
    ASSERT_GT(tagFeed.scroll, 0);
    window().scene().setTheme(DS::Theme::ink);
    waitUntilStill(*feedArea);
    expectSamePlace(placeNow(), tagFeed);
    // This pointer was taken before the change, so it is null if the old content was deleted.
    ASSERT_TRUE(tagFeed.content) << "the content was built anew";
    sampledColours(DS::Theme::ink);
    // Comparing with an empty list makes a failure print the entries that were found.
    EXPECT_EQ(ThemeLeftovers::in(window(), DS::Theme::morning), QStringList());

    QTest::mouseClick(entry(QStringLiteral("本月俯瞰")), Qt::LeftButton);
    auto *overview = qobject_cast<MonthOverviewView *>(window().content()->currentDetailPage());
    ASSERT_NE(overview, nullptr);
    QAbstractButton *thread = nullptr;
    // The lambda assigns the button it finds, so the same poll waits for the row and fetches it.
    // The row exists because 读书 has memos on three days in a row.
    waitUntil([&] { return (thread = overview->findChild<QAbstractButton *>(QStringLiteral("threadRow:读书"))); },
              "the month's threads");
    ASSERT_NE(thread, nullptr);
    const VirtualRowArea &overviewRows = *overview->findChild<VirtualRowArea *>();
    waitUntilStill(overviewRows);
    thread->setFocus(Qt::TabFocusReason);
    // Taking the focus can scroll the list to the row, so it has to come to rest a second time
    // before the Place is taken.
    waitUntilStill(overviewRows);
    const Place monthOverview = placeNow();

    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->model().selectTab(SettingsTab::appearance);
    auto *appearance = qobject_cast<AppearanceTab *>(sheet->page(SettingsTab::appearance));
    ASSERT_NE(appearance, nullptr);
    QTest::mouseClick(appearance->themeRow(DS::Theme::morning), Qt::LeftButton);
    ASSERT_EQ(DS::Theme::current(), DS::Theme::morning);
    // Checked while the sheet is still open, so that its own widgets are there to be examined.
    EXPECT_EQ(ThemeLeftovers::in(window(), DS::Theme::ink), QStringList()) << "the settings sheet included";
    sheet->doneButton()->click();
    // The focus is compared next, and it comes back to the window only when that is active again
    // after the sheet.
    waitUntil([&] { return !sheet->isVisible() && window().isActiveWindow(); }, "the settings close");
    expectSamePlace(placeNow(), monthOverview);
    sampledColours(DS::Theme::morning);
}

// After a change of theme nothing of the window keeps a colour of the theme it left, on every
// screen the user has opened: the feed's cards of every kind, the composer and its popovers,
// the sidebar's groups, the other pages, the search palette, each settings tab, the focus
// editor.
TEST_F(ThemeChangeEndToEndTest, NothingKeepsTheColoursOfTheThemeLeft)
{
    // Number 20 stays clear of the fixture's 1 to 12. The body puts a heading, a list, a task, a
    // quote, a code block, a table, a link and a tag on one card, so each kind of text has to
    // change colour.
    Memo rich = StorageTestKit::memo(20,
                                     QStringLiteral("# 读书会\n- 第一章\n- [x] 读完\n> 摘一句\n```\nlet x = 1\n```\n"
                                                    "| 书 | 页 |\n|---|---|\n| 一 | 2 |\n"
                                                    "见 https://example.com #读书"));
    rich.tags = {QStringLiteral("读书")};
    rich.pinned = true;
    StorageTestKit::put(root, today, rich);
    // Builds the application by hand because the configuration has to be set after it exists and
    // before the window is made. The memo is on disk by then, so it is part of the first load.
    app.emplace(DiskPaths(root.path()), true);
    AppConfiguration configuration = app->configuration();
    configuration.aiConfig.apiKey = QStringLiteral("k");
    app->setConfiguration(configuration);
    scene.emplace(*app);
    scene->show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    waitUntil([&] { return shownCard(20) != nullptr; }, "the rich memo's card");

    ContentView *content = window().content();
    MainWindowController &controller = content->controller();
    // The screens are visited before the theme changes: one opened afterwards would be built in
    // the new colours and show nothing. The day feed comes last because the composer and the card
    // used below belong to it.
    for (const MainWindowController::Detail page :
         {MainWindowController::Detail::overview, MainWindowController::Detail::trash,
          MainWindowController::Detail::feishuLog, MainWindowController::Detail::dedaoLibrary,
          MainWindowController::Detail::dayFeed}) {
        controller.openDetail(page);
        settle();
    }
    SidebarModel &tags = sidebar()->model();
    for (const SidebarModel::Group group :
         {SidebarModel::Group::allNotes, SidebarModel::Group::calendar, SidebarModel::Group::pinnedTags,
          SidebarModel::Group::allTags, SidebarModel::Group::notes, SidebarModel::Group::personalColumn})
        tags.setExpanded(group, true);
    ComposerView *composer = window().findChild<DayFeedView *>()->composer();
    // Leaves a draft with a tag in the editor, so the composer holds text of its own during the
    // change.
    QTest::keyClicks(composer->editor(), QStringLiteral("draft #tag"));
    for (QAbstractButton *opensPopover : std::initializer_list<QAbstractButton *>{
             composer->toolbar()->aiButton(), composer->toolbar()->fontSizeButton(),
             composer->toolbar()->cheatsheetButton()}) {
        opensPopover->click();
        settle();
        // The button may leave no active popup, so the pointer is tested. An open one is closed
        // before the next button is clicked.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    // Toggled once and not toggled back, so the search palette is in place when the theme changes.
    controller.toggleSpotlight();
    settle();

    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    // Selecting a tab once is enough to open its page. The loop ends on whichever tab is last, so
    // the appearance tab is selected again for the click on its theme row.
    for (const SettingsTab tab : SettingsTabKit::allCases())
        sheet->model().selectTab(tab);
    sheet->model().selectTab(SettingsTab::appearance);
    auto *appearance = qobject_cast<AppearanceTab *>(sheet->page(SettingsTab::appearance));
    ASSERT_NE(appearance, nullptr);
    QTest::mouseClick(appearance->themeRow(DS::Theme::ink), Qt::LeftButton);
    ASSERT_EQ(DS::Theme::current(), DS::Theme::ink);
    settle();
    EXPECT_EQ(ThemeLeftovers::in(window(), DS::Theme::morning), QStringList());
    sheet->doneButton()->click();
    waitUntil([&] { return !sheet->isVisible(); }, "the settings close");

    // Looked up again after the settings close, not kept from the start of the test.
    MemoCardView *card = shownCard(20);
    ASSERT_NE(card, nullptr);
    QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
    FocusMemoEditorDialog *editor = nullptr;
    // The dialog can be found before it is on screen, so the wait asks for both.
    waitUntil([&] { return (editor = window().findChild<FocusMemoEditorDialog *>()) && editor->isVisible(); },
              "the focus editor");
    ASSERT_NE(editor, nullptr);
    // The editor was opened under ink, after the first change, so it needs a change of its own.
    // This one goes back to morning, and the colours searched for are now those of ink.
    window().scene().setTheme(DS::Theme::morning);
    settle();
    EXPECT_EQ(ThemeLeftovers::in(window(), DS::Theme::ink), QStringList()) << "the focus editor included";
}

} // namespace
