#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSSpinner.h"
#include "TrashViewFixture.h"
#include "support/ManualAnimationClock.h"

#include <QCursor>
#include <QLabel>
#include <QStackedWidget>

using namespace std::chrono_literals;

namespace {

// The trash screen with its motions on a manual clock, the pointer far from it.
class TrashMotionTest : public TrashViewTest {
public:
    TrashMotionTest() { QCursor::setPos(5000, 5000); }

    ManualAnimationClock clock;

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
    EXPECT_NEAR(buttons->shownLevel(), 1 - hoverCurve(0.5), 1e-9);
    clock.advance(100ms);
    EXPECT_TRUE(buttons->isHidden());
    EXPECT_FALSE(clock.isAnimating());

    // Half faded in, the restore button already answers a click at its place.
    view->list()->setHoveredId(idOf(QStringLiteral("back")));
    clock.advance(100ms);
    DSButton *restore = buttons->restoreButton();
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, restore->mapTo(view.get(), restore->rect().center()));
    ASSERT_TRUE(model->isPerformingTrashOperation());
    EXPECT_TRUE(view->busyLabel()->isVisible());
    EXPECT_TRUE(view->busySpinner()->isTurning());

    settle();
    clock.advance(200ms);
    EXPECT_EQ(bodiesOf(model->trashEntries()), QStringList{QStringLiteral("gone")});
    EXPECT_FALSE(view->busySpinner()->isVisible());
    EXPECT_FALSE(view->busySpinner()->isTurning());
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(view.get()), 0);
}

} // namespace
