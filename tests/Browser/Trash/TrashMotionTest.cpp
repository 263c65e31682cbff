/*
 * Plays the trash screen's motions on a clock the tests move by hand, so a fade can be read at its
 * start, middle and end without waiting. Showing the view, setting the hovered id or sending
 * pointer events starts a motion, and clock.advance() carries it on. Background work is separate:
 * it stays pending until settle(), which is how a test sees the busy state before the result. The
 * tests end by checking that the clock has nothing left to animate, so an idle screen costs no
 * redraws.
 */
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSSpinner.h"
#include "TrashViewFixture.h"
#include "support/ManualAnimationClock.h"
#include "support/PointerEvents.h"

#include <QCursor>
#include <QLabel>
#include <QStackedWidget>

using namespace std::chrono_literals;

namespace {

// The trash screen with its motions on a manual clock, the pointer far from it.
class TrashMotionTest : public TrashViewTest {
public:
    // The real pointer could otherwise lie over the shown window and hover a row, while these
    // tests choose the hovered entry themselves.
    TrashMotionTest() { QCursor::setPos(5000, 5000); }

    // In this class the name means the animation clock, not the clock that TrashScreenshotTest
    // steps by an hour between edits.
    ManualAnimationClock clock;

    // The expected level comes from the same design curve as the motion. The hover motion lasts
    // 200 ms, so after 100 ms the progress is 0.5 and the level is hoverCurve(0.5), which need not
    // be 0.5.
    static qreal hoverCurve(qreal progress) { return DS::Anims::hover().curve.valueForProgress(progress); }
};

TEST_F(TrashMotionTest, TheReadingIndicatorTurnsOnlyWhileTheTrashIsRead)
{
    model->loadTrash(); // held until settle()
    shownView();
    DSSpinner *spinner = view->loadingSpinner();
    ASSERT_TRUE(view->model().content() == TrashBrowserModel::Content::loading);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isTurning());
    // Comparing the leading spoke before and after shows that the drawing really moves, which
    // isTurning() alone would not.
    const int lead = spinner->leadSpoke();
    clock.advance(250ms);
    EXPECT_NE(spinner->leadSpoke(), lead);

    settle();
    EXPECT_TRUE(view->model().content() == TrashBrowserModel::Content::empty);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isTurning());
    EXPECT_FALSE(clock.isAnimating()) << "an idle trash screen runs nothing";
}

TEST_F(TrashMotionTest, HoverButtonsFadeInWhereTheyStandAndOutWithoutTakingClicks)
{
    trash({{today, QStringLiteral("back")}, {today, QStringLiteral("gone")}});
    shownView();
    TrashHoverButtons *buttons = view->list()->hoverButtons();

    view->list()->setHoveredId(idOf(QStringLiteral("back")));
    EXPECT_TRUE(buttons->isVisible());
    // The buttons are already visible at level 0, because no time has passed on the manual clock
    // yet.
    EXPECT_EQ(buttons->shownLevel(), 0.0);
    clock.advance(100ms);
    EXPECT_NEAR(buttons->shownLevel(), hoverCurve(0.5), 1e-9);
    EXPECT_NEAR(buttons->restoreButton()->opacity(), hoverCurve(0.5), 1e-9);
    clock.advance(100ms);
    EXPECT_EQ(buttons->shownLevel(), 1.0);
    EXPECT_FALSE(clock.isAnimating());

    view->list()->setHoveredId({});
    clock.advance(100ms);
    EXPECT_TRUE(buttons->isVisible()) << "they fade out where they stood";
    EXPECT_TRUE(buttons->testAttribute(Qt::WA_TransparentForMouseEvents)) << "on their way out they take no clicks";
    // The way out runs the curve from its beginning again, from 1 down to 0, so halfway the level
    // is 1 - hoverCurve(0.5).
    EXPECT_NEAR(buttons->shownLevel(), 1 - hoverCurve(0.5), 1e-9);
    clock.advance(100ms);
    EXPECT_TRUE(buttons->isHidden());
    EXPECT_FALSE(clock.isAnimating());

    // Half faded in, the restore button already answers a click at its place.
    view->list()->setHoveredId(idOf(QStringLiteral("back")));
    clock.advance(100ms);
    DSButton *restore = buttons->restoreButton();
    // The click goes to the window rather than to the button, so Qt finds the target by position
    // and WA_TransparentForMouseEvents counts. A click sent straight to the button would skip that
    // search and prove nothing about its place.
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, restore->mapTo(view.get(), restore->rect().center()));
    ASSERT_TRUE(model->isPerformingTrashOperation());
    EXPECT_TRUE(view->busyLabel()->isVisible());
    EXPECT_TRUE(view->busySpinner()->isTurning());

    settle();
    // The spinner and the hover buttons may still be fading once the work is done, so a full hover
    // motion passes before the clock must be idle.
    clock.advance(200ms);
    EXPECT_EQ(bodiesOf(model->trashEntries()), QStringList{QStringLiteral("gone")});
    EXPECT_FALSE(view->busySpinner()->isVisible());
    EXPECT_FALSE(view->busySpinner()->isTurning());
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(view.get()), 0);
}

// The hover buttons lie over the hovered card: the pointer moving onto them leaves the row
// widget (which hears it before the buttons hear it come) but not the card.
TEST_F(TrashMotionTest, HoverButtonsStayUnderThePointerAndAnswerItAsTargetsOfTheirOwn)
{
    trash({{today, QStringLiteral("back")}, {today, QStringLiteral("gone")}});
    shownView();
    TrashListView *list = view->list();
    TrashHoverButtons *buttons = list->hoverButtons();
    const QString back = idOf(QStringLiteral("back"));
    QWidget *row = nullptr;
    for (int rowIndex = 0; rowIndex < list->listModel().rowCount() && !row; ++rowIndex) {
        const TrashListModel::Row &shown = list->listModel().row(rowIndex);
        // The kind is tested first, since entry is dereferenced only for entry rows.
        if (shown.kind == TrashListModel::Row::Kind::entry && shown.entry->id() == back)
            row = list->showRow(rowIndex);
    }
    ASSERT_NE(row, nullptr);
    QTest::mouseMove(row, TrashRowPainter::cardRect(row->rect()).center());
    ASSERT_EQ(list->hoveredId(), back);
    clock.advance(200ms);

    for (DSButton *button : {buttons->restoreButton(), buttons->deleteButton()}) {
        const QString tip = button->toolTip();
        // The cursor moves before the events are sent, so a handler that asks for its position
        // during the row's leave finds it on the button.
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        PointerEvents::leave(row);
        PointerEvents::enter(button, button->rect().center());
        clock.advance(200ms);
        EXPECT_EQ(list->hoveredId(), back) << tip.toStdString();
        EXPECT_FALSE(buttons->isLeaving()) << tip.toStdString();
        EXPECT_EQ(buttons->shownLevel(), 1.0) << tip.toStdString();
        // A target of a comfortable size that lights up under the pointer.
        EXPECT_GE(button->width(), 20) << tip.toStdString();
        EXPECT_GE(button->height(), 20) << tip.toStdString();
        EXPECT_GT(button->drawnBackground().alpha(), 0) << tip.toStdString();
        PointerEvents::leave(button);
        clock.advance(200ms);
        EXPECT_EQ(button->drawnBackground().alpha(), 0) << tip.toStdString();
        // Back onto the card, so the next button starts from the same hovered state.
        PointerEvents::enter(row, row->mapFromGlobal(QCursor::pos()));
    }
    EXPECT_EQ(buttons->restoreButton()->toolTip(), QStringLiteral("恢复"));
    EXPECT_EQ(buttons->deleteButton()->toolTip(), QStringLiteral("永久删除"));

    // Straight off the card from a button: the row hears nothing, the buttons do.
    DSButton *restore = buttons->restoreButton();
    QCursor::setPos(restore->mapToGlobal(restore->rect().center()));
    PointerEvents::leave(row);
    QCursor::setPos(5000, 5000);
    PointerEvents::leave(restore);
    PointerEvents::leave(buttons);
    // The hovered id is cleared at once, while the buttons need the 200 ms below to fade out and
    // hide.
    EXPECT_TRUE(list->hoveredId().isEmpty());
    clock.advance(200ms);
    EXPECT_TRUE(buttons->isHidden());
    EXPECT_FALSE(clock.isAnimating());
}

} // namespace
