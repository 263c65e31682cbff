#include "Browser/Sidebar/SidebarView.h"
#include "Browser/Sidebar/EntryCalendarView.h"
#include "Browser/Sidebar/EntryHeatmapView.h"
#include "Browser/Sidebar/ReviewLauncherButton.h"
#include "Browser/Sidebar/ReviewLauncherPopup.h"
#include "Browser/Sidebar/ReviewStyleRow.h"
#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Browser/Sidebar/SidebarGroupLabel.h"
#include "Browser/Sidebar/SidebarPinnedHeader.h"
#include "Browser/Sidebar/SidebarRowKit.h"
#include "Browser/Sidebar/SidebarTagActions.h"
#include "Browser/Sidebar/SidebarTagTreeView.h"
#include "Browser/Sidebar/TagRowDelegate.h"
#include "Browser/Sidebar/TagRowFades.h"
#include "Core/Extensions/UserDefaults.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSTheme.h"
#include "DesignSystem/DSUnfoldBox.h"
#include "Window/RecordingViewModel.h"
#include "support/DayViewModelFixture.h"
#include "support/EmptyOffers.h"
#include "support/ManualAnimationClock.h"
#include "support/PointerEvents.h"
#include "support/PrivateUserDefaults.h"
#include "support/RoundedWindows.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Writes each call down as text and hands back a run that nothing here ever finishes, so the
// launcher stays busy until a test cancels it.
class RecordingReviewActions : public ReviewActions {
public:
    QStringList calls;
    ReviewRun startMonthly(ReviewStyle style, int year, int month) override
    {
        calls << QStringLiteral("monthly %1 %2-%3").arg(ReviewStyleKit::displayName(style)).arg(year).arg(month);
        // The call is already in the list, so the first start gets 1. Cancels lengthen the list
        // too: start, cancel, start gives runs 1 and 3, and no two starts share a number.
        return ReviewRun(calls.size());
    }
    ReviewRun startAnnual(ReviewStyle style, int year) override
    {
        calls << QStringLiteral("annual %1 %2").arg(ReviewStyleKit::displayName(style)).arg(year);
        return ReviewRun(calls.size());
    }
    void cancel() override { calls << QStringLiteral("cancel"); }
};

// Tag actions as the window's: a menu that deletes itself once closed, whose one item opens
// a window-modal alert.
class PopupTagActions : public SidebarTagActions {
public:
    // Both pointers turn null when their window deletes itself on closing, so a test can look at
    // them afterwards without touching a dead object.
    QPointer<QMenu> menu;
    QPointer<QMessageBox> alert;

    void showContextMenu(SidebarModel &, const SidebarTagTarget &, const QPoint &globalPos, QWidget *parent) override
    {
        QWidget *window = parent->window();
        menu = new QMenu(window);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The window is the context object, so the action's connection ends with it. The lambda
        // also writes to this object, which must therefore live as long as the menu can be used.
        menu->addAction(QStringLiteral("删除标签"), window, [this, window] {
            alert =
                new QMessageBox(QMessageBox::Warning, QStringLiteral("确认删除？"), {}, QMessageBox::Cancel, window);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            // Unlike exec(), open() returns at once, so the test keeps control and can move the
            // pointer or reject the alert itself. The same holds for popup() below.
            alert->open();
        });
        menu->popup(globalPos);
    }
    bool canDropTag(const SidebarModel &, const QString &, TagScope) const override { return false; }
    bool moveDraggedTag(SidebarModel &, const QString &, TagScope) override { return false; }
};

// Tag actions that move the dragged tag onto the tag it is dropped on, as the window's do,
// and record each move.
class MovingTagActions : public SidebarTagActions {
public:
    QStringList moves;

    void showContextMenu(SidebarModel &, const SidebarTagTarget &, const QPoint &, QWidget *) override {}
    bool canDropTag(const SidebarModel &model, const QString &, TagScope scope) const override
    {
        // The target tag is not looked at: while the model remembers a drag in this scope, a drop
        // is accepted. That makes a forgotten drag show up in the tests.
        return model.draggingTag() && model.draggingScope() == scope;
    }
    bool moveDraggedTag(SidebarModel &model, const QString &targetTag, TagScope scope) override
    {
        if (!canDropTag(model, targetTag, scope))
            return false;
        // The dragged tag has to be read before clearDragging() forgets it.
        moves << *model.draggingTag() + QStringLiteral(" → ") + targetTag;
        model.clearDragging();
        return true;
    }
};

// The real column over a real day view model on a temporary root; the window's own loads
// are recorded, and its motions run on a manual clock (settleAll() lets them end). With
// ZAVELO_SIDEBAR_SCREENSHOTS set to a folder, pictures are saved there.
class SidebarViewTest : public DayViewModelTest {
public:
    ManualAnimationClock clock;
    RecordingViewModel window;
    MainWindowController controller{MainWindowController::Services{&window, {}, {}, {}}};
    EntryDateIndex dateIndex{dayStore};
    ManualExecutor tagExecutor;
    RecordingReviewActions reviews;
    // What each tag load returns, copied when the executor runs the load. A test changes it and
    // then calls reloadTags() to bring new lists into the model.
    SidebarTagLists served;
    // The view holds a reference to the model, and the model holds pointers to the fields above.
    // Members are destroyed in reverse order, so the view goes first and the model before what it
    // uses; keep them declared in this order.
    std::unique_ptr<SidebarModel> sidebar;
    std::unique_ptr<SidebarView> view;

    SidebarViewTest()
    {
        // Has to come before the removals below, so that they clear the private defaults and the
        // pinned group starts empty and folded in each test.
        usePrivateUserDefaults();
        UserDefaults::standard()->remove(SidebarModel::pinnedTagsKey);
        UserDefaults::standard()->remove(SidebarModel::pinnedExpandedKey);
        // 旅行/日本/京都 is served without its parents, yet the tests find a row for 旅行: the tree
        // supplies the missing ancestors. 工作 is served itself and has two children, which the
        // height test counts on.
        served.allTags = {{"读书", 6, "2025-03-14:000002"},
                          {"工作/周报", 4, "2025-03-13:000001"},
                          {"工作", 1, "2025-03-10:000001"},
                          {"工作/会议纪要", 2, "2025-03-12:000001"},
                          {"旅行/日本/京都", 3, "2025-02-01:000001"}};
        served.notesTags = {{"备忘录/菜谱", 2, "2025-03-01"}};
        served.dedaoCount = 12;
        build();
    }

    // Builds a fresh model and view from the current defaults, theme and served lists. The
    // constructor calls it, and a test may call it again after changing one of these; pointers
    // taken from the old view or model are then dead.
    void build()
    {
        // The old view refers to the old model, so it has to go before the model is replaced.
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
        // The rows get a clock fixed at 10:00 on the fixture's day, so what they show does not
        // depend on when the test runs.
        const DayClock dayClock{[] { return QDateTime(today, QTime(10, 0)); }, TimerKit::mainThreadScheduler()};
        view->setCalendarRows(new EntryHeatmapView(dateIndex, dayClock), new EntryCalendarView(dateIndex, dayClock));
        view->resize(280, 900);
        view->show();
        settleAll();
    }

    // Brings the column to rest. One second is longer than the fades and folds checked here, which
    // take 200 and 150 milliseconds, and the second pass handles whatever their ending has queued.
    void settleAll()
    {
        settleEvents();
        clock.advance(1s);
        settleEvents();
    }

    // Delivers events, runs the waiting tag loads and lays the widgets out without moving the
    // clock. A motion just started is therefore still at its first frame, which is what tests that
    // step through it need.
    void settleEvents()
    {
        QCoreApplication::processEvents();
        tagExecutor.runAll();
        settle();
        ManualAnimationClock::layOut();
    }

    // The expected levels come from the design system's own curves, so the tests pin the time a
    // motion takes and its end values, and a changed curve does not break them. Hover takes 200
    // milliseconds and expand 150, so 100 and 75 are their halfway points.
    static qreal hoverCurve(qreal progress) { return DS::Anims::hover().curve.valueForProgress(progress); }
    static qreal expandCurve(qreal progress) { return DS::Anims::expand().curve.valueForProgress(progress); }

    // The pointer goes far from every window, so no row under it starts a hover of its own.
    void parkPointer()
    {
        QCursor::setPos(QPoint(5000, 5000));
        settleAll();
    }

    // The pointer moves over the tree's viewport to `at` (none: it leaves).
    static void hoverTree(SidebarTagTreeView *tree, std::optional<QPoint> at)
    {
        // The event goes straight to the viewport and the real pointer stays where it is, so the
        // tree's idea of the hovered row and the pointer's true place can differ on purpose.
        const QPointF point = at.value_or(QPoint(-1, -1));
        QHoverEvent hover(at ? QEvent::HoverMove : QEvent::HoverLeave, point, tree->viewport()->mapToGlobal(point),
                          QPointF(-1, -1));
        QCoreApplication::sendEvent(tree->viewport(), &hover);
    }

    // Without a point the click lands in the middle. The point (0, 0) counts as null too, so the
    // top left corner cannot be clicked this way.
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
    // A tag is selected first, so that it can be seen to survive the arrow and to be cleared by
    // the header.
    sidebar->clickTag("读书");
    settleAll();
    click(view->disclosure(SidebarModel::Group::allNotes));
    settleAll();
    EXPECT_TRUE(sidebar->isExpanded(SidebarModel::Group::allNotes));
    EXPECT_EQ(sidebar->selectedTag(), "读书") << "the arrow loads nothing";

    // The arrow has opened the group, so this click has two effects to check: it loads all memos
    // and it folds the group again.
    click(view->header(SidebarModel::Group::allNotes));
    settleAll();
    EXPECT_EQ(sidebar->selectedTag(), std::nullopt);
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::all);
    EXPECT_FALSE(sidebar->isExpanded(SidebarModel::Group::allNotes));
}

// The pinned header is 31 points high and as wide as its pin and title: a click on either
// toggles the group and loads nothing, one beside it does nothing. The pin carries the help
// text; nothing fills under the pointer.
TEST_F(SidebarViewTest, ThePinnedHeadersTitleAndPinToggleTheGroupAndLoadNothing)
{
    sidebar->clickTag("读书");
    settleAll();
    SidebarPinnedHeader *header = view->pinnedHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 31);
    EXPECT_EQ(header->width(), header->sizeHint().width());
    QWidget *row = header->parentWidget();
    // Both points are taken from the header's own size: one 8 points inside its right end, on the
    // title, the other 30 points past it, in the coordinates of the row around it.
    const QPoint title(header->width() - 8, header->height() / 2);
    const QPoint beside(header->geometry().right() + 30, header->geometry().center().y());
    // A point outside the row would make the last click prove nothing.
    ASSERT_LT(beside.x(), row->width());
    // The steps build on each other from a folded group: the title opens it, the pin folds it and
    // opens it again, and the click beside the header leaves it open.
    const struct {
        QWidget *target;
        QPoint at;
        bool expandedAfter;
    } clicks[] = {{header, title, true},
                  {header->pinButton(), header->pinButton()->rect().center(), false},
                  {header->pinButton(), header->pinButton()->rect().center(), true},
                  {row, beside, true}};
    for (const auto &step : clicks) {
        click(step.target, step.at);
        settleAll();
        EXPECT_EQ(sidebar->isExpanded(SidebarModel::Group::pinnedTags), step.expandedAfter) << step.at.x();
        // The state is also written to the defaults at each toggle, which is where a new model can
        // find it.
        EXPECT_EQ(UserDefaults::standard()->value(SidebarModel::pinnedExpandedKey).toBool(), step.expandedAfter);
        EXPECT_EQ(sidebar->selectedTag(), "读书") << "the pinned header loads nothing";
        EXPECT_EQ(header->pinButton()->toolTip(), step.expandedAfter ? "点击收起置顶标签" : "点击展开置顶标签");
        EXPECT_EQ(header->toolTip(), QString());
    }

    parkPointer();
    const QImage atRest = header->grab().toImage();
    for (QWidget *under : {static_cast<QWidget *>(header), static_cast<QWidget *>(header->pinButton())}) {
        PointerEvents::enter(under);
        // Longer than a hover fade, so a fill that faded in would be at full strength in the
        // picture.
        clock.advanceLaidOut(300ms);
        EXPECT_EQ(header->grab().toImage(), atRest) << "no fill under the pointer";
        PointerEvents::leave(under);
        clock.advanceLaidOut(300ms);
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
    // Two clicks, one load: the second click finds the tag already selected. Tag loads go to the
    // window's view model, which records them.
    EXPECT_EQ(window.calls, (QStringList{"loadMemosWithTag 工作"}));

    // A node opened by the user stays open across a reload.
    tree->expand(sidebar->treeModel(TagScope::all).indexOfTag("工作"));
    sidebar->reloadTags();
    settleAll();
    // The index is looked up again, since one taken before the reload may no longer be valid.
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
    ASSERT_TRUE(popup->isWindow());
    EXPECT_EQ(popup->width(), ReviewLauncherPopup::popupWidth);

    // The open popup rebuilds its style rows at each switch: every row is shown, whole,
    // inside the popup, and the popup is no taller than they need.
    for (const qsizetype offered : {3, 5, 3}) {
        click(popup->modeSwitch());
        settleAll();
        ASSERT_TRUE(popup->isVisible());
        ASSERT_EQ(popup->styleRows().size(), offered) << "annual mode offers the styles with an annual prompt";
        for (ReviewStyleRow *row : popup->styleRows()) {
            EXPECT_TRUE(row->isVisible()) << offered;
            EXPECT_GE(row->height(), row->sizeHint().height()) << offered;
            EXPECT_TRUE(popup->rect().contains(row->geometry())) << offered;
        }
        // At most 12 points may lie below the last row, so the height needed for five rows must
        // not remain once three are shown.
        EXPECT_LE(popup->height() - popup->styleRows().constLast()->geometry().bottom(), 12) << offered;
    }
    click(popup->styleRows().at(1));
    EXPECT_EQ(reviews.calls, (QStringList{"annual 温情版 2025"}));
    EXPECT_FALSE(sidebar->launcher().isPopupShown());

    // The recorded run is still going, so the first click cancels it. The second finds no run to
    // cancel and must not add another cancel.
    click(view->launcherButton());
    click(view->launcherButton());
    EXPECT_EQ(reviews.calls.count("cancel"), 1);
}

// The launcher's popup is a window of its own: rounded, and opaque wherever the window system
// shows it, so a desktop without a compositor draws no black corners.
TEST_F(SidebarViewTest, TheLauncherPopupIsRoundedWithoutSeeThroughPixels)
{
    sidebar->launcher().setAIConfigured(true);
    sidebar->setExpanded(SidebarModel::Group::personalColumn, true);
    settleAll();
    click(view->launcherButton());
    ReviewLauncherPopup *popup = view->launcherButton()->popup();
    ASSERT_TRUE(popup && popup->isVisible());
    RoundedWindows::check(*popup, "the launcher's popup");
}

TEST_F(SidebarViewTest, PicturesOfTheOpenColumnWithTheLauncherInBothThemes)
{
    // Without the variable the pictures are still drawn and checked for being there, and none is
    // written.
    const QString folder = qEnvironmentVariable("ZAVELO_SIDEBAR_SCREENSHOTS");
    for (DS::Theme theme : DS::Theme::allCases()) {
        // The theme is stored before build(), so the widgets are made under it and none keeps
        // colours from the theme before.
        DS::Theme::store(theme);
        // Set on the model that build() is about to replace, so the pins can reach the new one
        // only through what was stored.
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
        // A popup of its own on the same launcher model, never shown as a window. It gets its size
        // by hand for that reason, since showing it would otherwise have done so.
        ReviewLauncherPopup popup(sidebar->launcher());
        popup.resize(ReviewLauncherPopup::popupWidth, popup.sizeHint().height());
        sidebar->launcher().hoverStyle(ReviewStyle::warm);
        const QPoint launcher = view->launcherButton()->mapTo(view->widget(), QPoint(0, 0));
        // The popup starts half its height above the launcher's top edge, but not above the
        // picture. For a popup 300 high, a launcher at 600 gives 450, and one at 100 gives 0
        // instead of -50.
        const int popoverTop = std::max(0, launcher.y() - popup.height() / 2);
        // Leaves 12 points on either side of the popup, and grows downwards where the popup
        // reaches below the column.
        QImage picture(column.width() + popup.width() + 24,
                       std::max(column.height(), popoverTop + popup.height() + 12), QImage::Format_ARGB32);
        picture.fill(DS::Theme::current().palette().appBackground);
        QPainter painter(&picture);
        painter.drawImage(0, 0, column);
        RoundedWindows::drawAsShown(painter, QPoint(column.width() + 12, popoverTop), popup);
        // The painter has to let go of the picture before it is saved.
        painter.end();
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty()) {
            ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("sidebar-%1.png").arg(theme.rawValue()))));
        }
    }
    // The stored theme outlives the fixture's view, so it is put back for the tests that follow.
    DS::Theme::store(DS::Theme::morning);
}

TEST_F(SidebarViewTest, RowsFadeTheirHoverTintInAndOutAlongTheHoverAnimation)
{
    sidebar->launcher().setAIConfigured(true);
    sidebar->setExpanded(SidebarModel::Group::allNotes, true);
    settleAll();
    ReviewStyleRow styleRow(sidebar->launcher(), ReviewStyle::warm);
    styleRow.show();
    // Shown under the pointer, a row is entered at once: start from rest.
    parkPointer();
    PointerEvents::leave(&styleRow);
    settleAll();
    // Each level is a function because it has to be read anew at every step of the clock.
    const struct {
        const char *name;
        QWidget *row;
        std::function<qreal()> level;
    } rows[] = {
        {"group header", view->header(SidebarModel::Group::calendar),
         [this] { return view->header(SidebarModel::Group::calendar)->hoverLevel(); }},
        {"quick filter", view->filterRows().first(), [this] { return view->filterRows().first()->hoverLevel(); }},
        {"entry", view->entryRows().last(), [this] { return view->entryRows().last()->hoverLevel(); }},
        {"review style", &styleRow, [&styleRow] { return styleRow.hoverLevel(); }},
    };
    for (const auto &row : rows) {
        // Entering only starts the fade: the level is still 0 until the clock moves, halfway along
        // the curve after 100 milliseconds and exactly 1 after 200.
        PointerEvents::enter(row.row);
        EXPECT_EQ(row.level(), 0.0) << row.name;
        clock.advanceLaidOut(100ms);
        EXPECT_NEAR(row.level(), hoverCurve(0.5), 1e-9) << row.name;
        clock.advanceLaidOut(100ms);
        EXPECT_EQ(row.level(), 1.0) << row.name;
        // The clock must have nothing left to run once a fade is over, or an idle sidebar would
        // keep redrawing.
        EXPECT_FALSE(clock.isAnimating()) << row.name;

        PointerEvents::leave(row.row);
        clock.advanceLaidOut(100ms);
        EXPECT_NEAR(row.level(), 1 - hoverCurve(0.5), 1e-9) << row.name;
        clock.advanceLaidOut(100ms);
        EXPECT_EQ(row.level(), 0.0) << row.name;
        EXPECT_FALSE(clock.isAnimating()) << row.name;
    }
    // Hidden mid-fade, a row lands at its end and nothing keeps running.
    PointerEvents::enter(view->header(SidebarModel::Group::calendar));
    // A quarter of the way in. Hiding jumps to the value the fade was heading for, here 1, and not
    // back to where it began.
    clock.advanceLaidOut(50ms);
    view->hide();
    EXPECT_EQ(view->header(SidebarModel::Group::calendar)->hoverLevel(), 1.0);
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(view.get()), 0);
}

TEST_F(SidebarViewTest, TagRowsFadeFillAndBadgeWithThePointerAndTheSelection)
{
    sidebar->setExpanded(SidebarModel::Group::allTags, true);
    settleAll();
    SidebarTagTreeView *tree = view->tree(TagScope::all);
    // Hover and badge are separate levels: the pointer drives the fill, while the badge shows for
    // a row that is hovered or selected.
    const TagRowFades &fades = tree->fades();
    const QPoint reading = tree->labelRect("读书").center();
    const QPoint travel = tree->labelRect("旅行").center();

    hoverTree(tree, reading);
    clock.advanceLaidOut(100ms);
    EXPECT_NEAR(fades.hoverLevel("读书"), hoverCurve(0.5), 1e-9);
    EXPECT_NEAR(fades.badgeLevel("读书"), hoverCurve(0.5), 1e-9);
    // Moving on: the row left fades out from where it was while the next one fades in.
    hoverTree(tree, travel);
    clock.advanceLaidOut(100ms);
    // The way out starts at the level reached, not at 1. Were the curve a straight line, the row
    // would have reached 0.5 and would now be at 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(fades.hoverLevel("读书"), hoverCurve(0.5) * (1 - hoverCurve(0.5)), 1e-9);
    EXPECT_NEAR(fades.hoverLevel("旅行"), hoverCurve(0.5), 1e-9);
    // The fade out takes its full 200 milliseconds although it started halfway, so both rows
    // arrive together.
    clock.advanceLaidOut(100ms);
    EXPECT_EQ(fades.hoverLevel("读书"), 0.0);
    EXPECT_EQ(fades.badgeLevel("读书"), 0.0);
    EXPECT_EQ(fades.hoverLevel("旅行"), 1.0);
    EXPECT_EQ(fades.badgeLevel("旅行"), 1.0);
    EXPECT_FALSE(fades.isMoving());

    // A selected row keeps its badge when the pointer leaves; a new selection moves it.
    sidebar->clickTag("旅行");
    hoverTree(tree, std::nullopt);
    clock.advanceLaidOut(200ms);
    EXPECT_EQ(fades.hoverLevel("旅行"), 0.0);
    EXPECT_EQ(fades.badgeLevel("旅行"), 1.0);
    // The pointer is off the tree now, so the two badges below change through the selection alone.
    sidebar->clickTag("读书");
    clock.advanceLaidOut(100ms);
    EXPECT_NEAR(fades.badgeLevel("旅行"), 1 - hoverCurve(0.5), 1e-9);
    EXPECT_NEAR(fades.badgeLevel("读书"), hoverCurve(0.5), 1e-9);
    EXPECT_EQ(fades.hoverLevel("读书"), 0.0) << "selection moves the badge, not the hover fill";
    clock.advanceLaidOut(100ms);
    EXPECT_EQ(fades.badgeLevel("旅行"), 0.0);
    EXPECT_EQ(fades.badgeLevel("读书"), 1.0);
    EXPECT_FALSE(fades.isMoving());
    EXPECT_FALSE(clock.isAnimating());
}

// A tag row's menu, or an alert the menu opened, holds the pointer's events, and once they
// close no leave comes for the row the pointer left meanwhile (on X11 the press that opens
// the menu also holds back the leave of its opening): the row's hover follows where the
// pointer is when they close. The row is hovered by its events alone here, with the real
// pointer far from every window, so the test platform sends no leave of its own.
TEST_F(SidebarViewTest, ATagRowsHoverFollowsThePointerWhenItsMenuOrAnAlertCloses)
{
    // The cases differ in who closes last, the menu or the alert, and in where the pointer is
    // then. Only a pointer back on the row may leave it hovered.
    const struct {
        const char *name;
        bool opensAlert;
        bool backOnTheRow;
    } cases[] = {{"menu closed with Escape", false, false},
                 {"alert opened from the menu, closed with the pointer away", true, false},
                 {"alert opened from the menu, closed with the pointer back on the row", true, true}};
    sidebar->setExpanded(SidebarModel::Group::allTags, true);
    settleAll();
    SidebarTagTreeView *tree = view->tree(TagScope::all);
    PopupTagActions actions;
    view->setTagActions(&actions);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The last step of a case may have put the pointer on the row, so each case begins by
        // sending it away.
        parkPointer();
        const QPoint row = tree->labelRect("读书").center();
        hoverTree(tree, row);
        settleAll();
        ASSERT_EQ(tree->hoveredTag(), "读书");

        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, row, tree->viewport()->mapToGlobal(row));
        // Sent to the viewport directly, which leaves the real pointer parked while the tree opens
        // its menu for this row.
        QCoreApplication::sendEvent(tree->viewport(), &rightClick);
        ASSERT_TRUE(actions.menu);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(actions.menu));
        if (c.opensAlert) {
            // Down moves to the menu's single item and Return runs it, which opens the alert.
            QTest::keyClick(actions.menu, Qt::Key_Down);
            QTest::keyClick(actions.menu, Qt::Key_Return);
            ASSERT_TRUE(actions.alert);
            settleAll();
            // The pointer returns while the alert is still open, so the hover has to be worked out
            // from its place when the alert closes.
            if (c.backOnTheRow)
                QCursor::setPos(tree->viewport()->mapToGlobal(row));
            actions.alert->reject();
        } else {
            QTest::keyClick(actions.menu, Qt::Key_Escape);
        }
        settleAll();
        // A closed window may be deleted already or just hidden, and either will do.
        ASSERT_FALSE(actions.menu && actions.menu->isVisible());
        ASSERT_FALSE(actions.alert && actions.alert->isVisible());
        const QString shown = c.backOnTheRow ? QStringLiteral("读书") : QString();
        EXPECT_EQ(tree->hoveredTag(), shown);
        // Everything has settled, so the fades are at their ends and can be compared exactly.
        EXPECT_EQ(tree->fades().hoverLevel("读书"), c.backOnTheRow ? 1.0 : 0.0);
        EXPECT_EQ(tree->fades().badgeLevel("读书"), c.backOnTheRow ? 1.0 : 0.0);
    }
}

// A tag dragged and let go where nothing takes it leaves no drag behind: what is dropped on
// a tag row afterwards, from another application or another part of the window, whatever it
// offers, moves no tag and is refused.
TEST_F(SidebarViewTest, ATagDragThatEndsUntakenLeavesNothingForALaterDropToMove)
{
    sidebar->setExpanded(SidebarModel::Group::allTags, true);
    settleAll();
    SidebarTagTreeView *tree = view->tree(TagScope::all);
    // These actions take any drop while the model remembers a drag, so a drag left behind would be
    // accepted below and recorded as a move.
    MovingTagActions actions;
    view->setTagActions(&actions);
    const QPoint from = tree->labelRect("读书").center();
    QMouseEvent press(QEvent::MouseButtonPress, from, tree->viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &press);
    // The drag runs a loop of its own where the platform has one; Escape ends it untaken.
    QTimer::singleShot(0, tree, [tree] { QTest::keyClick(tree, Qt::Key_Escape); });
    // Three times the distance at which Qt counts a press as a drag, straight down: with a start
    // distance of 10, the move is 30.
    const QPoint away = from + QPoint(0, 3 * QApplication::startDragDistance());
    QMouseEvent move(QEvent::MouseMove, away, tree->viewport()->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    settleAll();

    std::vector<EmptyOffers::Offer> offers = EmptyOffers::all();
    // Each call makes a new object, whose ownership passes to the caller.
    offers.push_back({"a text from elsewhere", [] {
                          auto *mime = new QMimeData;
                          mime->setText(QStringLiteral("别处的字"));
                          return mime;
                      }});
    const QPoint onto = tree->labelRect("工作").center();
    for (const EmptyOffers::Offer &offer : offers) {
        SCOPED_TRACE(offer.label);
        // Drag events keep a bare pointer to this data, so it is declared before the three events
        // and outlives them.
        const std::unique_ptr<QMimeData> dragged(offer.make());
        // Enter, move and drop are sent in the order Qt delivers them, so the tree goes through
        // the same steps as in a real drag. The drop is sent even though the move was refused, to
        // see that it is refused by itself as well.
        QDragEnterEvent enter(onto, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent over(onto, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &over);
        EXPECT_FALSE(over.isAccepted());
        QDropEvent dropped(QPointF(onto), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &dropped);
        EXPECT_FALSE(dropped.isAccepted());
    }
    EXPECT_TRUE(actions.moves.isEmpty()) << actions.moves.join(u',').toStdString();
}

TEST_F(SidebarViewTest, GroupsUnfoldAlongTheExpandAnimationWithTheirRowsInPlace)
{
    parkPointer();
    DSUnfoldBox *fold = view->fold(SidebarModel::Group::allNotes);
    ASSERT_TRUE(fold->isHidden());
    click(view->header(SidebarModel::Group::allNotes));
    // Settles the events without moving the clock: the fold is shown and laid out but still has no
    // height.
    settleEvents();
    EXPECT_EQ(fold->height(), 0);
    clock.advanceLaidOut(75ms);
    // The content has its full height from the start and the box uncovers it, so the final height
    // can be read halfway through.
    const int open = fold->content()->height();
    // With a content 120 high and a curve value of 0.7 at the halfway point, the box would be 84
    // high.
    EXPECT_EQ(fold->height(), qRound(open * expandCurve(0.5)));

    // The first quick filter is already uncovered: clicked where it will stay, it runs.
    SidebarEntryRow *noTag = view->filterRows().first();
    const QPoint at = noTag->mapTo(view->window(), noTag->rect().center());
    // In the fold's own coordinates the middle of the row has to lie above the box's present lower
    // edge, or the click would fall on a part still covered.
    ASSERT_LT(noTag->mapTo(fold, noTag->rect().center()).y(), fold->height());
    // Sent to the window and not to the row, so Qt has to find the widget at that point as it does
    // for a real click.
    QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::filtered);

    clock.advanceLaidOut(75ms);
    EXPECT_EQ(fold->height(), open);
    // Ends a hover the click may have started on the row, which would otherwise keep the clock
    // running.
    parkPointer();
    EXPECT_FALSE(clock.isAnimating());

    // The chevron folds it the same way; the rows go only at the end.
    click(view->disclosure(SidebarModel::Group::allNotes));
    clock.advanceLaidOut(75ms);
    // Folding takes away what unfolding would have added by the same moment, so it is the expand
    // curve subtracted from the full height and not that curve run backwards.
    EXPECT_EQ(fold->height(), open - qRound(open * expandCurve(0.5)));
    EXPECT_TRUE(fold->isVisible());
    clock.advanceLaidOut(75ms);
    EXPECT_TRUE(fold->isHidden());
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(SidebarViewTest, AnOpeningTagNodeMovesTheListHeightAlongTheExpandAnimation)
{
    sidebar->setExpanded(SidebarModel::Group::allTags, true);
    settleAll();
    SidebarTagTreeView *tree = view->tree(TagScope::all);
    const int closed = tree->height();
    const int row = TagRowDelegate::rowHeight(sidebar->tagFontSize());
    // Opens two rows, 工作/周报 and 工作/会议纪要, hence the factor of two below. With rows 28 high the list
    // would end 56 higher.
    tree->expand(sidebar->treeModel(TagScope::all).indexOfTag("工作"));
    settleEvents();
    // The node is open already, but the list must not jump: its height changes only as the clock
    // moves.
    EXPECT_EQ(tree->height(), closed);
    clock.advanceLaidOut(75ms);
    EXPECT_EQ(tree->height(), closed + qRound(2 * row * expandCurve(0.5)));
    clock.advanceLaidOut(75ms);
    EXPECT_EQ(tree->height(), closed + 2 * row);
    EXPECT_FALSE(clock.isAnimating());

    tree->collapse(sidebar->treeModel(TagScope::all).indexOfTag("工作"));
    // The whole length of the motion in one step, so the list is back at its first height with
    // nothing left running.
    clock.advanceLaidOut(150ms);
    EXPECT_EQ(tree->height(), closed);
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(SidebarViewTest, TheLauncherSpinnerTurnsOnlyWhileAReviewRunsInAnOpenGroup)
{
    sidebar->launcher().setAIConfigured(true);
    sidebar->setExpanded(SidebarModel::Group::personalColumn, true);
    settleAll();
    DSSpinner *spinner = view->launcherButton()->spinner();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(clock.isAnimating());

    // The first click opens the popup and the second picks a style, which starts a run that lasts
    // until it is cancelled.
    click(view->launcherButton());
    click(view->launcherButton()->popup()->styleRows().first());
    // Settling the events is enough here. With a run going the spinner keeps the clock busy, so
    // there is no rest to wait for.
    settleEvents();
    ASSERT_TRUE(sidebar->launcher().isGenerating());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isTurning());
    const int lead = spinner->leadSpoke();
    clock.advanceLaidOut(250ms);
    EXPECT_NE(spinner->leadSpoke(), lead);

    // A folded group shows nothing, so nothing turns.
    sidebar->setExpanded(SidebarModel::Group::personalColumn, false);
    settleAll();
    EXPECT_FALSE(spinner->isTurning());
    EXPECT_FALSE(clock.isAnimating());
    sidebar->setExpanded(SidebarModel::Group::personalColumn, true);
    settleAll();
    EXPECT_TRUE(spinner->isTurning());

    // A click while a run is going cancels it; the spinner hides at once, without the clock having
    // to move.
    click(view->launcherButton());
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(SidebarViewTest, CountBadgesWiderThanTheirFrameShowEveryDigit)
{
    // 工作 has 18 memos of its own and its child 125082, so its badge has to read 18/125100, far
    // wider than the frame for small counts.
    served.allTags = {{"读书", 12351, "2025-03-14:000002"},
                      {"工作", 18, "2025-03-10:000001"},
                      {"工作/周报", 125082, "2025-03-13:000001"}};
    sidebar->reloadTags();
    sidebar->setExpanded(SidebarModel::Group::allTags, true);
    settleAll();
    SidebarTagTreeView *tree = view->tree(TagScope::all);
    const TagTreeItemModel &rows = sidebar->treeModel(TagScope::all);
    tree->expand(rows.indexOfTag("工作"));
    // One row is selected and the other hovered, the two states that show a badge, so a single
    // picture has both at full strength.
    sidebar->clickTag("读书");
    hoverTree(tree, tree->labelRect("工作").center());
    settleAll();
    const QImage shown = tree->viewport()->grab().toImage();

    // The badge's ink, right of the name, is as wide as its whole text.
    const qreal fs = sidebar->tagFontSize();
    // The two rows differ in padding because one is a leaf and the other has children.
    const struct {
        const char *tag;
        int padding; // and the spacing after the glyph
        QString badge;
    } cases[] = {{"读书", 8, "12351"}, {"工作", 6, "18/125100"}};
    for (const auto &c : cases) {
        const QString tag = QString::fromUtf8(c.tag);
        const QRect row = tree->visualRect(rows.indexOfTag(tag));
        // Walks along the row as it is drawn: padding, an 18 wide glyph, the spacing, the name,
        // and 2 more to clear its last stroke. For 读书 the name starts 8 + 18 + 8 = 34 from the
        // row's left. The result is used as a pixel position, so the picture must have one pixel
        // per point.
        const int nameEnd = row.left() + c.padding + 18 + c.padding
            + qCeil(QFontMetricsF(DS::Fonts::ui(fs, QFont::Medium)).horizontalAdvance(tag)) + 2;
        // The row's fill just past the name serves as the background, so the check works for the
        // selected and the hovered fill alike.
        const QRgb drawnBackground = shown.pixel(nameEnd, row.center().y());
        int left = -1;
        int right = -1;
        // Looks at 11 lines of pixels around the row's middle and stops short of its right edge,
        // so that the edge itself is not taken for ink.
        for (int x = nameEnd; x < row.right() - 2; ++x) {
            for (int y = row.center().y() - 5; y <= row.center().y() + 5; ++y) {
                const QRgb pixel = shown.pixel(x, y);
                const int difference = std::abs(qRed(pixel) - qRed(drawnBackground))
                    + std::abs(qGreen(pixel) - qGreen(drawnBackground)) + std::abs(qBlue(pixel) - qBlue(drawnBackground));
                // The three channel differences are added up: 20 in each makes 60 and still counts
                // as background, 40 in each makes 120 and counts as ink.
                if (difference > 90) {
                    // Columns are visited from left to right, so left keeps the first one with ink
                    // and right ends up as the last.
                    left = left < 0 ? x : left;
                    right = x;
                }
            }
        }
        const qreal text = QFontMetricsF(SidebarRowKit::badgeFont(fs)).horizontalAdvance(c.badge);
        ASSERT_GE(left, 0) << c.tag;
        // Ink from column 100 to 139 is 40 wide. A text measured at 40 allows 37 to 41: less means
        // digits are cut off, more means something else was drawn there.
        EXPECT_GE(right - left + 1, text - 3) << c.tag << ": " << c.badge.toStdString();
        EXPECT_LE(right - left + 1, text + 1) << c.tag << ": the ink is the badge's alone";
    }
}
