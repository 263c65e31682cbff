#include "Browser/Sidebar/EntryCalendarView.h"
#include "Browser/Sidebar/EntryHeatmapView.h"
#include "Browser/Sidebar/ReviewLauncherButton.h"
#include "Browser/Sidebar/ReviewLauncherPopup.h"
#include "Browser/Sidebar/ReviewStyleRow.h"
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarGroupLabel.h"
#include "Browser/Sidebar/SidebarTagTreeView.h"
#include "Browser/Sidebar/SidebarView.h"
#include "Core/Extensions/UserDefaults.h"
#include "DesignSystem/DSTheme.h"
#include "Window/RecordingViewModel.h"
#include "support/DayViewModelFixture.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>
#include <QLabel>
#include <QPainter>

namespace {

class RecordingReviewActions : public ReviewActions {
public:
    QStringList calls;
    ReviewRun startMonthly(ReviewStyle style, int year, int month) override
    {
        calls << QStringLiteral("monthly %1 %2-%3").arg(ReviewStyleKit::displayName(style)).arg(year).arg(month);
        return ReviewRun(calls.size());
    }
    ReviewRun startAnnual(ReviewStyle style, int year) override
    {
        calls << QStringLiteral("annual %1 %2").arg(ReviewStyleKit::displayName(style)).arg(year);
        return ReviewRun(calls.size());
    }
    void cancel() override { calls << QStringLiteral("cancel"); }
};

// The real column over a real day view model on a temporary root; the window's own loads
// are recorded. With ZAVELO_SIDEBAR_SCREENSHOTS set to a folder, pictures are saved there.
class SidebarViewTest : public DayViewModelTest {
public:
    RecordingViewModel window;
    MainWindowController controller{MainWindowController::Services{&window, {}, {}, {}}};
    EntryDateIndex dateIndex{dayStore};
    ManualExecutor tagExecutor;
    RecordingReviewActions reviews;
    SidebarTagLists served;
    std::unique_ptr<SidebarModel> sidebar;
    std::unique_ptr<SidebarView> view;

    SidebarViewTest()
    {
        usePrivateUserDefaults();
        UserDefaults::standard()->remove(SidebarModel::pinnedTagsKey);
        UserDefaults::standard()->remove(SidebarModel::pinnedExpandedKey);
        served.allTags = {{"读书", 6, "2025-03-14:000002"},
                          {"工作/周报", 4, "2025-03-13:000001"},
                          {"工作", 1, "2025-03-10:000001"},
                          {"工作/会议纪要", 2, "2025-03-12:000001"},
                          {"旅行/日本/京都", 3, "2025-02-01:000001"}};
        served.notesTags = {{"备忘录/菜谱", 2, "2025-03-01"}};
        served.dedaoCount = 12;
        build();
    }

    void build()
    {
        view.reset();
        SidebarModel::Services services;
        services.controller = &controller;
        services.viewModel = model.get();
        services.dateIndex = &dateIndex;
        services.fetchTags = [this] { return served; };
        services.executor = &tagExecutor;
        services.today = [] { return today; };
        sidebar = std::make_unique<SidebarModel>(services);
        sidebar->launcher().setActions(&reviews);
        view = std::make_unique<SidebarView>(*sidebar);
        const DayClock dayClock{[] { return QDateTime(today, QTime(10, 0)); }, TimerKit::mainThreadScheduler()};
        view->setCalendarRows(new EntryHeatmapView(dateIndex, dayClock), new EntryCalendarView(dateIndex, dayClock));
        view->resize(280, 900);
        view->show();
        settleAll();
    }

    void settleAll()
    {
        QCoreApplication::processEvents();
        tagExecutor.runAll();
        settle();
        QCoreApplication::processEvents();
    }

    static void click(QWidget *target, QPoint at = {})
    {
        ASSERT_NE(target, nullptr);
        if (at.isNull())
            at = target->rect().center();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }
};

} // namespace

TEST_F(SidebarViewTest, HeadersLoadAllMemosAndClearTheSelectionWhileTheirArrowOnlyToggles)
{
    sidebar->clickTag("读书");
    settleAll();
    click(view->disclosure(SidebarModel::Group::allNotes));
    settleAll();
    EXPECT_TRUE(sidebar->isExpanded(SidebarModel::Group::allNotes));
    EXPECT_EQ(sidebar->selectedTag(), "读书") << "the arrow loads nothing";

    click(view->header(SidebarModel::Group::allNotes));
    settleAll();
    EXPECT_EQ(sidebar->selectedTag(), std::nullopt);
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::all);
    EXPECT_FALSE(sidebar->isExpanded(SidebarModel::Group::allNotes));
}

TEST_F(SidebarViewTest, ThePinnedHeadersTitleAndPinToggleTheGroupAndLoadNothing)
{
    sidebar->clickTag("读书");
    settleAll();
    SidebarGroupLabel *header = view->header(SidebarModel::Group::pinnedTags);
    ASSERT_NE(header, nullptr);
    const QPoint pin(16, header->height() / 2);
    const QPoint title(header->width() / 2, header->height() / 2);
    const struct {
        QPoint at;
        bool expandedAfter;
    } clicks[] = {{title, true}, {pin, false}, {pin, true}};
    for (const auto &step : clicks) {
        click(header, step.at);
        settleAll();
        EXPECT_EQ(sidebar->isExpanded(SidebarModel::Group::pinnedTags), step.expandedAfter) << step.at.x();
        EXPECT_EQ(UserDefaults::standard()->value(SidebarModel::pinnedExpandedKey).toBool(), step.expandedAfter);
        EXPECT_EQ(sidebar->selectedTag(), "读书") << "the pinned header loads nothing";
    }
}

TEST_F(SidebarViewTest, ATreeRowSelectsItsTagAndClickedAgainLoadsNothing)
{
    sidebar->setExpanded(SidebarModel::Group::allTags, true);
    settleAll();
    SidebarTagTreeView *tree = view->tree(TagScope::all);
    const QRect label = tree->labelRect("工作");
    ASSERT_FALSE(label.isEmpty());
    click(tree->viewport(), label.center());
    settleAll();
    EXPECT_EQ(sidebar->selectedTag(), "工作");
    click(tree->viewport(), label.center());
    settleAll();
    EXPECT_EQ(window.calls, (QStringList{"loadMemosWithTag 工作"}));

    // A node opened by the user stays open across a reload.
    tree->expand(sidebar->treeModel(TagScope::all).indexOfTag("工作"));
    sidebar->reloadTags();
    settleAll();
    EXPECT_TRUE(tree->isExpanded(sidebar->treeModel(TagScope::all).indexOfTag("工作")));
}

TEST_F(SidebarViewTest, TheTrashEntryOpensTheTrash)
{
    SidebarEntryRow *trash = nullptr;
    for (SidebarEntryRow *row : view->entryRows()) {
        if (row->title() == "回收站")
            trash = row;
    }
    click(trash);
    settleAll();
    EXPECT_TRUE(sidebar->isShown(SidebarModel::Entry::trash));
    EXPECT_TRUE(trash->isSelected());
}

TEST_F(SidebarViewTest, TheLauncherStartsAStyleThroughItsPopupAndCancelsOnce)
{
    sidebar->launcher().setAIConfigured(true);
    sidebar->setExpanded(SidebarModel::Group::personalColumn, true);
    settleAll();
    click(view->launcherButton());
    ReviewLauncherPopup *popup = view->launcherButton()->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->width(), ReviewLauncherPopup::popupWidth);
    click(popup->modeSwitch());
    EXPECT_EQ(popup->styleRows().size(), 3) << "annual mode offers the styles with an annual prompt";
    click(popup->styleRows().at(1));
    EXPECT_EQ(reviews.calls, (QStringList{"annual 温情版 2025"}));
    EXPECT_FALSE(sidebar->launcher().isPopupShown());

    click(view->launcherButton());
    click(view->launcherButton());
    EXPECT_EQ(reviews.calls.count("cancel"), 1);
}

TEST_F(SidebarViewTest, PicturesOfTheOpenColumnWithTheLauncherInBothThemes)
{
    const QString folder = qEnvironmentVariable("ZAVELO_SIDEBAR_SCREENSHOTS");
    for (DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        sidebar->setPinnedTags({"读书", "工作/周报"});
        build();
        for (SidebarModel::Group group :
             {SidebarModel::Group::allNotes, SidebarModel::Group::calendar, SidebarModel::Group::pinnedTags,
              SidebarModel::Group::allTags, SidebarModel::Group::notes, SidebarModel::Group::personalColumn})
            sidebar->setExpanded(group, true);
        SidebarTagTreeView *tree = view->tree(TagScope::all);
        tree->expand(sidebar->treeModel(TagScope::all).indexOfTag("工作"));
        sidebar->clickTag("工作/周报");
        sidebar->launcher().setAIConfigured(true);
        view->resize(280, 1000);
        settleAll();
        EXPECT_EQ(view->filterRows().size(), 6);
        EXPECT_EQ(view->entryRows().size(), 4);

        // The column as a user sees it, with the launcher's popup open beside it.
        const QImage column = view->widget()->grab().toImage();
        ReviewLauncherPopup popup(sidebar->launcher());
        popup.resize(ReviewLauncherPopup::popupWidth, popup.sizeHint().height());
        sidebar->launcher().hoverStyle(ReviewStyle::warm);
        const QImage popover = popup.grab().toImage();
        const QPoint launcher = view->launcherButton()->mapTo(view->widget(), QPoint(0, 0));
        const int popoverTop = std::max(0, launcher.y() - popover.height() / 2);
        QImage picture(column.width() + popover.width() + 24,
                       std::max(column.height(), popoverTop + popover.height() + 12), QImage::Format_ARGB32);
        picture.fill(DS::Theme::current().palette().appBackground);
        QPainter painter(&picture);
        painter.drawImage(0, 0, column);
        painter.drawImage(column.width() + 12, popoverTop, popover);
        painter.end();
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty()) {
            ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("sidebar-%1.png").arg(theme.rawValue()))));
        }
    }
    DS::Theme::store(DS::Theme::morning);
}
