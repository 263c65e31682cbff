/*
 * Checks timed motion against a clock the tests move by hand, so values can be compared at exact
 * instants without waiting. A test builds a motion, spinner or overlay on a shown widget, advances
 * the clock by a chosen part of the duration, and compares the result with the same curve
 * evaluated at that progress. The clock's `isAnimating()` then tells whether anything is still
 * running. Overlay tests also compare pixels, from a grab or the screen, and flush deferred
 * deletes before expecting an overlay to be gone.
 */
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "support/ManualAnimationClock.h"
#include "support/PaintTimeChanges.h"

#include <QColor>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Gives its tests a clock set by hand and a shown window to own motions. The window has to be
// visible before a motion starts: asked while its owner is hidden, a one-shot motion jumps
// straight to its target and there is no course left to measure.
class DSMotionTest : public ::testing::Test {
protected:
    DSMotionTest()
    {
        window.resize(300, 200);
        window.show();
    }

    // Declared before the window, so it is built first and destroyed last: the window and whatever
    // it still owns go while the clock exists.
    ManualAnimationClock clock;
    QWidget window;
};

// The expected value comes from the animation's own curve, so a changed curve still passes, while
// a changed duration fails until the table follows.
TEST_F(DSMotionTest, EachNamedAnimationRunsItsDurationAlongItsCurve)
{
    const struct {
        const char *name;
        const DS::Animation &animation;
        // In milliseconds, and even: the test advances by two integer halves, so 150 gives 75 +
        // 75. An odd duration would stop one millisecond short of its end.
        int duration;
    } cases[] = {
        {"hover", DS::Anims::hover(), 200},
        {"expand", DS::Anims::expand(), 150},
        {"contentFade", DS::Anims::contentFade(), 250},
        {"sendPop", DS::Anims::sendPop(), 250},
        {"standard", DS::Anims::standard(), 350},
    };
    for (const auto &c : cases) {
        DSMotion motion(&window, 0.0);
        QSignalSpy finished(&motion, &DSMotion::finished);
        motion.animateTo(10.0, c.animation);
        EXPECT_EQ(motion.value(), 0.0) << c.name;
        clock.advance(std::chrono::milliseconds(c.duration / 2));
        EXPECT_NEAR(motion.value(), 10.0 * c.animation.curve.valueForProgress(0.5), 1e-9) << c.name;
        EXPECT_TRUE(motion.isRunning()) << c.name;
        clock.advance(std::chrono::milliseconds(c.duration / 2));
        EXPECT_EQ(motion.value(), 10.0) << c.name;
        EXPECT_EQ(finished.count(), 1) << c.name;
        EXPECT_FALSE(clock.isAnimating()) << c.name;
    }
    // The ease-in-out curves are symmetric; the send button's spring overshoots.
    EXPECT_NEAR(DS::Anims::hover().curve.valueForProgress(0.5), 0.5, 1e-9);
    EXPECT_GT(DS::Anims::sendPop().curve.valueForProgress(0.7), 1.0);
}

// The first 50 ms are used up by the delay and the next 50 ms are half of the 100 ms run, so the
// value has fallen from 1.0 by the curve's value at 0.5.
TEST_F(DSMotionTest, DelayHoldsTheStartAndTurningBackStartsFromWhereItIs)
{
    DSMotion motion(&window, 1.0);
    motion.animateTo(0.0, DS::Animation::easeOut(100ms), 50ms);
    clock.advance(50ms);
    EXPECT_EQ(motion.value(), 1.0);
    clock.advance(50ms);
    const qreal halfway = 1.0 - DS::Animation::easeOut(100ms).curve.valueForProgress(0.5);
    EXPECT_NEAR(motion.value(), halfway, 1e-9);

    // Retargeting must not jump: the value right after the call is still the halfway one. The way
    // back then takes the full 100 ms of its own animation, although only part of the distance is
    // left.
    motion.animateTo(1.0, DS::Animation::easeOut(100ms));
    EXPECT_NEAR(motion.value(), halfway, 1e-9);
    clock.advance(100ms);
    EXPECT_EQ(motion.value(), 1.0);
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(DSMotionTest, NothingMovesWhileTheOwnerIsHidden)
{
    auto *owner = new QWidget(&window);
    owner->show();
    DSMotion motion(owner, 0.0);
    QSignalSpy finished(&motion, &DSMotion::finished);

    // Hidden 50 ms into 200 ms, the motion is cut short, yet `finished` is still emitted once, so
    // a listener waiting for the end isn't left hanging.
    motion.animateTo(1.0, DS::Anims::hover());
    clock.advance(50ms);
    owner->hide();
    EXPECT_EQ(motion.value(), 1.0) << "a hide ends the motion at its target";
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(clock.isAnimating());

    motion.animateTo(0.0, DS::Anims::hover());
    EXPECT_EQ(motion.value(), 0.0) << "asked while hidden, it lands at once";
    EXPECT_FALSE(clock.isAnimating());

    // A hidden window hides its children too.
    owner->show();
    // Showing the owner again lets a motion run from 0.0, where the last one landed. No time
    // passes before the window hides, so reaching 1.0 can only come from the hide.
    motion.animateTo(1.0, DS::Anims::hover());
    window.hide();
    EXPECT_EQ(motion.value(), 1.0);
    EXPECT_FALSE(clock.isAnimating());
}

// A repeating motion has no target to land on, so a hide pauses it at its present value, unlike a
// one-shot motion, which jumps to its end.
TEST_F(DSMotionTest, RepeatingMotionsRunOnlyWhileShown)
{
    DSMotion breathing(&window, 0.0);
    // The duration is that of one leg, not of the round trip: 0.25 reaches 0.55 after 2200 ms and
    // is back after 4400 ms. At 1100 ms the symmetric curve is half way, at 0.25 + 0.30 / 2 =
    // 0.40.
    breathing.oscillate(0.25, 0.55, DS::Animation::easeInOut(2200ms));
    EXPECT_EQ(breathing.value(), 0.25);
    clock.advance(1100ms);
    EXPECT_NEAR(breathing.value(), 0.40, 1e-9);
    clock.advance(1100ms);
    EXPECT_NEAR(breathing.value(), 0.55, 1e-9);
    clock.advance(2200ms);
    EXPECT_NEAR(breathing.value(), 0.25, 1e-9) << "and back again";
    // A quarter into the next leg, so the value held through the hide is neither end of the range
    // and a reset to an end would show.
    clock.advance(550ms);
    const qreal whenHidden = breathing.value();

    window.hide();
    EXPECT_FALSE(clock.isAnimating());
    clock.advance(500ms);
    EXPECT_EQ(breathing.value(), whenHidden);
    window.show();
    EXPECT_TRUE(clock.isAnimating());

    // Stopping goes back to the first value given to `oscillate`, wherever the motion stood.
    breathing.stopRepeating();
    EXPECT_EQ(breathing.value(), 0.25);
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(DSMotionTest, SpinnerTurnsOnlyWhileShown)
{
    // A child made after its parent was shown stays hidden until its own `show()`, which is why
    // the spinner isn't turning yet.
    auto *spinner = new DSSpinner(16, &window);
    EXPECT_FALSE(spinner->isTurning()) << "not shown yet";
    spinner->show();
    EXPECT_TRUE(spinner->isTurning());
    EXPECT_EQ(spinner->leadSpoke(), 0);
    clock.advance(250ms);
    EXPECT_EQ(spinner->leadSpoke(), 3);
    // 250 + 800 = 1050 ms, so the spinner is 50 ms into its second turn and the lead is back at
    // spoke 0.
    clock.advance(800ms);
    EXPECT_EQ(spinner->leadSpoke(), 0) << "once round in a second";

    spinner->hide();
    EXPECT_FALSE(clock.isAnimating());
    spinner->show();
    window.hide();
    EXPECT_FALSE(clock.isAnimating()) << "a hidden window's spinner stands still";
    window.show();
    EXPECT_TRUE(spinner->isTurning());
    // Deleted while turning, so this checks that destruction also takes it off the clock, not just
    // a hide.
    delete spinner;
    EXPECT_FALSE(clock.isAnimating());
}

// A widget of one flat colour, so pictures of it are easy to tell apart; it keeps what it
// was asked to paint.
class Swatch : public QWidget {
public:
    Swatch(QColor color, QWidget *parent) : QWidget(parent), m_color(color) {}
    void setColor(QColor color)
    {
        m_color = color;
        update();
    }
    // In the widget's own coordinates, and added to by each paint until a test empties it. Clear
    // it right before the step to be measured, or earlier paints count too.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        QPainter(this).fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

TEST_F(DSMotionTest, CrossFadeDrawsTheOldLookOverTheNewAndTakesNoClicks)
{
    Swatch stage(Qt::white, nullptr);
    stage.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("保存"), &stage);
    button->setGeometry(20, 20, 80, 30);
    button->hide();
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));

    // The old look is taken here, with the button still hidden, so the button must be shown only
    // afterwards. The `QPointer` turns null when the overlay deletes itself, which the end of the
    // test relies on.
    QPointer<DSTransitionOverlay> fade = DSTransitionOverlay::crossFade(&stage, DS::Anims::contentFade());
    ASSERT_TRUE(fade);
    button->show();
    clock.advance(125ms);
    EXPECT_NEAR(fade->pieceOpacity(0), 1.0 - DS::Anims::contentFade().curve.valueForProgress(0.5), 1e-9);

    // The button the fade reveals already answers at its place.
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Sent to the window, not to the button, so that Qt looks up the widget under the point and an
    // overlay that took clicks would be found out. (60, 35) is the button's centre: 20 + 80 / 2
    // and 20 + 30 / 2.
    QTest::mouseClick(stage.windowHandle(), Qt::LeftButton, {}, QPoint(60, 35));
    EXPECT_EQ(clicked.count(), 1);

    clock.advance(125ms);
    // No event loop is running to carry out a `deleteLater()`, so the deferred deletes are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fade.isNull()) << "the overlay goes when the fade ends";
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(DSMotionTest, CrossFadeOfATallStagePicturesOnlyWhatItsWindowShows)
{
    // A stage far taller than the view it scrolls in, scrolled into its middle.
    QScrollArea view;
    view.resize(200, 100);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *stage = new Swatch(Qt::white, nullptr);
    view.setWidget(stage);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    stage->resize(view.viewport()->width(), 20000);
    view.verticalScrollBar()->setValue(9000);
    QCoreApplication::processEvents();
    // Taken from the viewport, whose size may be less than the view's 200 by 100 because of the
    // frame.
    const QRect shown(QPoint(0, 9000), view.viewport()->size());
    // Emptied after the scroll has settled, so that only what `crossFade` itself makes the stage
    // paint is recorded.
    stage->painted = QRegion();

    QPointer<DSTransitionOverlay> fade = DSTransitionOverlay::crossFade(stage, DS::Anims::contentFade());
    ASSERT_TRUE(fade);
    EXPECT_EQ(stage->painted.boundingRect(), shown) << "the hidden rest of the stage is never drawn";

    // The old look covers the new one where it was shown.
    stage->setColor(Qt::black);
    // No time has passed, so the old white picture is still opaque over a stage that is now black.
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(20, 50), QColor(Qt::white));
    clock.advance(250ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fade.isNull());
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(20, 50), QColor(Qt::black));
}

TEST_F(DSMotionTest, PiecesEnterAndLeaveByPictureWhileTheLiveWidgetsSitStill)
{
    Swatch stage(Qt::white, nullptr);
    stage.resize(300, 100);
    auto *first = new QPushButton(QStringLiteral("一"), &stage);
    first->setGeometry(200, 10, 30, 30);
    auto *second = new QPushButton(QStringLiteral("二"), &stage);
    second->setGeometry(240, 10, 30, 30);
    first->hide();
    second->hide();
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));

    // Pictured before the buttons show, since `enter` draws the pieces over this picture; buttons
    // already in it would be seen at their final places from the start.
    const QPixmap before = DSTransitionOverlay::snapshot(&stage);
    first->show();
    second->show();
    QPointer<DSTransitionOverlay> enter = DSTransitionOverlay::enter(
        &stage, before, {{first, QPointF(12, 0), 0ms}, {second, QPointF(12, 0), 50ms}}, DS::Anims::hover());
    ASSERT_TRUE(enter);
    EXPECT_EQ(enter->piecePosition(0), QPointF(212, 10));
    EXPECT_EQ(enter->pieceOpacity(0), 0.0);
    clock.advance(100ms);
    // Half way through 200 ms the first piece has covered half of its 12 pixels: 212 - 6 = 206.
    // The second started 50 ms later and has run 50 of its 200 ms, hence progress 0.25.
    EXPECT_NEAR(enter->piecePosition(0).x(), 212 - 12 * DS::Anims::hover().curve.valueForProgress(0.5), 1e-9);
    EXPECT_NEAR(enter->pieceOpacity(1), DS::Anims::hover().curve.valueForProgress(0.25), 1e-9) << "50 ms later";
    EXPECT_EQ(first->geometry(), QRect(200, 10, 30, 30)) << "the live widget never moves";

    QSignalSpy clicked(first, &QPushButton::clicked);
    QTest::mouseClick(stage.windowHandle(), Qt::LeftButton, {}, QPoint(215, 25));
    EXPECT_EQ(clicked.count(), 1) << "a click lands on the final place";

    // 100 + 150 = 250 ms, the second piece's 50 ms delay plus its 200 ms run: the overlay lasts
    // until its latest piece is done.
    clock.advance(150ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(enter.isNull());
    EXPECT_FALSE(clock.isAnimating());

    // Called while the button is still visible, and the button hidden after it. The offset is now
    // where the piece goes, not where it comes from: from 200 towards 212, so 206 half way.
    QPointer<DSTransitionOverlay> leave =
        DSTransitionOverlay::leave(&stage, {{first, QPointF(12, 0), 0ms}}, DS::Anims::hover());
    first->hide();
    clock.advance(100ms);
    EXPECT_NEAR(leave->piecePosition(0).x(), 200 + 12 * DS::Anims::hover().curve.valueForProgress(0.5), 1e-9);
    EXPECT_NEAR(leave->pieceOpacity(0), 1.0 - DS::Anims::hover().curve.valueForProgress(0.5), 1e-9);

    // Hiding the stage ends it at once.
    stage.hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(leave.isNull());
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(&stage), 0);
}

TEST_F(DSMotionTest, EnteringPicturesFollowTheirLivePieceAndScaleAboutItsCentre)
{
    Swatch stage(Qt::white, nullptr);
    stage.resize(300, 200);
    auto *panel = new Swatch(Qt::blue, &stage);
    panel->setGeometry(50, 50, 100, 50);
    panel->hide();
    stage.show();

    const QPixmap before = DSTransitionOverlay::snapshot(&stage);
    panel->show();
    QPointer<DSTransitionOverlay> enter =
        DSTransitionOverlay::enter(&stage, before, {{panel, QPointF(), {}, 0.96}}, DS::Anims::hover());
    ASSERT_TRUE(enter);
    EXPECT_DOUBLE_EQ(enter->pieceScale(0), 0.96);
    // The layout settles the piece elsewhere and larger a moment later.
    panel->setGeometry(60, 70, 120, 50);
    clock.advance(100ms);
    // The position is the live panel's new corner exactly, even though the scale is still 0.98:
    // scaling about the centre isn't reflected in `piecePosition`.
    EXPECT_EQ(enter->piecePosition(0), QPointF(60, 70));
    EXPECT_NEAR(enter->pieceScale(0), 0.96 + 0.04 * DS::Anims::hover().curve.valueForProgress(0.5), 1e-9);
    clock.advance(100ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(enter.isNull());
}

// A piece that changes while it comes in (a field typed into, a list that fills) is drawn
// as it is at the latest frame, not as it was when it started: half way, half of its new
// look over the stage.
TEST_F(DSMotionTest, AnEnteringPieceThatChangesIsDrawnAsItIsNow)
{
    Swatch stage(Qt::white, nullptr);
    stage.resize(300, 200);
    auto *panel = new Swatch(Qt::red, &stage);
    panel->setGeometry(50, 50, 100, 50);
    panel->hide();
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));

    const QPixmap before = DSTransitionOverlay::snapshot(&stage);
    panel->show();
    const DS::Animation linear{200ms, QEasingCurve(QEasingCurve::Linear)};
    QPointer<DSTransitionOverlay> enter = DSTransitionOverlay::enter(&stage, before, {{panel, QPointF(), {}}}, linear);
    ASSERT_TRUE(enter);
    clock.advance(50ms);
    panel->setColor(Qt::blue);
    clock.advance(50ms);
    // Blue at half opacity over white gives about (128, 128, 255); the red picture from the start
    // would give (255, 128, 128). The live panel is fully blue already, so the mix also shows that
    // the overlay covers it. The point is the panel's centre.
    const QColor seen = stage.grab().toImage().pixelColor(100, 75);
    EXPECT_NEAR(seen.red(), 128, 3) << "no red of the picture taken as it started";
    EXPECT_NEAR(seen.green(), 128, 3);
    EXPECT_EQ(seen.blue(), 255);
    clock.advance(100ms);
}

// A piece on its way in or out is drawn on screen wherever it is, not only at the ends of its
// way: the screen shows at its centre what the stage and its picture paint there now.
TEST_F(DSMotionTest, APieceOnItsWayReachesTheScreenAtEveryFrame)
{
    for (const bool entering : {true, false}) {
        SCOPED_TRACE(entering ? "entering" : "leaving");
        Swatch stage(Qt::white, nullptr);
        stage.resize(400, 100);
        auto *piece = new Swatch(Qt::blue, &stage);
        piece->setGeometry(300, 30, 40, 40);
        stage.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));

        const DS::Animation linear{200ms, QEasingCurve(QEasingCurve::Linear)};
        // With a linear curve and 40 ms frames the piece moves 50 pixels a frame: entering, its
        // left edge goes 100, 150, 200, 250; leaving, 250, 200, 150, 100.
        const QList<DSTransitionOverlay::Piece> pieces{{piece, QPointF(-250, 0), {}}};
        QPointer<DSTransitionOverlay> overlay = entering
            ? DSTransitionOverlay::enter(&stage, QColor(Qt::white), pieces, linear)
            : DSTransitionOverlay::leave(&stage, pieces, linear);
        ASSERT_TRUE(overlay);
        if (!entering)
            piece->hide();
        for (int frame = 1; frame <= 4; ++frame) {
            clock.advance(40ms);
            QCoreApplication::processEvents();
            const QPoint centre = (overlay->piecePosition(0) + QPointF(20, 20)).toPoint();
            // Reads what the screen holds, while `grab()` below paints the stage afresh. An area
            // the overlay failed to update would be stale only in the first, and the two would
            // differ.
            const QColor shown = stage.screen()->grabWindow(stage.winId()).toImage().pixelColor(centre);
            const QColor drawn = stage.grab().toImage().pixelColor(centre);
            EXPECT_NEAR(shown.red(), drawn.red(), 2) << "frame " << frame << " at " << centre.x();
            EXPECT_NEAR(shown.blue(), drawn.blue(), 2) << "frame " << frame << " at " << centre.x();
        }
        clock.advance(200ms);
    }
}

// Drawing the pictures of entering pieces changes no widget: taking a picture hands the
// window's widgets the moves and resizes they were given while hidden, whose handlers (a
// focus ring following its control) would move widgets in the middle of the window's paint.
TEST_F(DSMotionTest, DrawingAnEnteringPieceChangesNoWidget)
{
    Swatch stage(Qt::white, nullptr);
    stage.resize(300, 200);
    auto *panel = new Swatch(Qt::red, &stage);
    panel->setGeometry(50, 50, 100, 50);
    auto *hidden = new Swatch(Qt::green, &stage);
    hidden->hide();
    stage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stage));

    const DS::Animation linear{200ms, QEasingCurve(QEasingCurve::Linear)};
    QPointer<DSTransitionOverlay> enter = DSTransitionOverlay::enter(&stage, QColor(Qt::white), {{panel, QPointF(), {}}}, linear);
    ASSERT_TRUE(enter);
    clock.advance(50ms);
    const PaintTimeChanges changes;
    // Qt holds back the move and resize events of a hidden widget, so this leaves some pending for
    // the paint to hand out by mistake. Without it the test would pass however the pictures were
    // drawn.
    hidden->setGeometry(10, 10, 20, 20);
    // `repaint()` paints before it returns, at 50 of 200 ms, while the piece is still being drawn
    // by picture.
    stage.repaint();
    EXPECT_EQ(changes.seen(), QStringList());
    clock.advance(150ms);
}

TEST(ManualAnimationClock, MovingOnWithNothingUnderWayStartsNothing)
{
    ManualAnimationClock clock;
    clock.advance(1s);
    EXPECT_FALSE(clock.isAnimating());
    QWidget owner;
    owner.show();
    DSMotion motion(&owner, 0.0);
    motion.animateTo(1.0, DS::Anims::hover());
    clock.advance(200ms);
    // The motion ended exactly at 200 ms, so this step finds nothing running, as the first
    // `advance` did before there was a motion.
    clock.advance(1s);
    EXPECT_FALSE(clock.isAnimating()) << "a frame handed out after the end must not start the driver again";
}

} // namespace
