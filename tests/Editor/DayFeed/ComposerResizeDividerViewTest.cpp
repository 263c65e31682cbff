/*
 * Checks the editor's height from the arithmetic up to the widget. The first two tests run tables
 * through the drag and the height rule without a widget. The others send mouse events to a real
 * divider in a window and watch the height it commits and the scroll tracker it holds while
 * dragging. The tracker runs on a scheduler moved by hand, so a second can pass in the middle of a
 * drag without waiting.
 */
#include "Core/Extensions/NotificationCenter.h"
#include "Core/ScrollActivityTracker.h"
#include "Editor/DayFeed/ComposerEditorHeight.h"
#include "Editor/DayFeed/ComposerResizeDivider.h"
#include "Editor/DayFeed/ComposerResizeDrag.h"
#include "support/ManualScheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// `preview` is the height shown during the drag and may lie outside the limits; `committed` is the
// height left after the release and may not.
struct DragCase {
    const char *name;
    qreal containerHeight;
    qreal startHeight;
    qreal translation;
    qreal preview;
    QString badge;
    bool atBoundary;
    qreal committed;
};

// Past a limit only 0.3 of the excess shows. From 76, a move of -50 gives 76 - 15 = 61; from 400,
// a move of 200 passes 480 by 120 and gives 480 + 36 = 516; in the small container 200 passes 116
// by 84 and gives 141.2. The release drops the excess and commits the limit.
TEST(ComposerResizeDragTest, PreviewBadgeAndCommittedHeight)
{
    const QList<DragCase> cases{
        {"50 below the lower limit", 600, 76, -50, 61, QStringLiteral("最小"), true, 76},
        {"120 above the upper limit of 480", 600, 400, 200, 516, QStringLiteral("最大"), true, 480},
        {"small container: upper limit 116", 100, 100, 100, 141.2, QStringLiteral("最大"), true, 116},
        {"inside the limits", 600, 100, 24, 124, QStringLiteral("约 4 行"), false, 124},
        {"no movement keeps the start", 600, 150, 0, 150, QStringLiteral("约 5 行"), false, 150},
    };
    for (const DragCase &c : cases) {
        ComposerResizeDrag drag(c.containerHeight, ComposerResizeDrag::lineHeightFor(14));
        drag.begin(c.startHeight);
        drag.moveTo(c.translation);
        EXPECT_DOUBLE_EQ(drag.draggingHeight(), c.preview) << c.name;
        EXPECT_EQ(drag.badgeText(), c.badge) << c.name;
        EXPECT_EQ(drag.isAtBoundary(), c.atBoundary) << c.name;
        EXPECT_DOUBLE_EQ(drag.end(c.translation), c.committed) << c.name;
        EXPECT_FALSE(drag.isAtBoundary()) << c.name << ": not dragging any more";
    }
}

// The inputs are given by position: text, font size, text visible, focus writing, dragged height,
// container height. An empty `height` means that no fixed height is set.
struct HeightCase {
    const char *name;
    ComposerEditorHeight::Inputs inputs;
    std::optional<double> height;
};

// Focus writing comes before a dragged height, that before visible text, and the line count is
// last. By lines, size 14 fits 28 + 24 per line: three lines give 100, and 21 lines count as eight
// and give 220. Size 20 fits 30 per line, so three give 118. Fewer than three lines at size 14
// stay at 76.
TEST(ComposerEditorHeightTest, FirstRuleThatHoldsGivesTheHeight)
{
    using Inputs = ComposerEditorHeight::Inputs;
    const QList<HeightCase> cases{
        {"empty", Inputs{{}, 14, false, false, {}, 600}, 76.0},
        {"two lines", Inputs{QStringLiteral("\n"), 14, false, false, {}, 600}, 76.0},
        {"three empty lines", Inputs{QStringLiteral("\n\n"), 14, false, false, {}, 600}, 100.0},
        {"CR LF is one break", Inputs{QStringLiteral("\r\n\r\n"), 14, false, false, {}, 600}, 100.0},
        {"a lone CR breaks", Inputs{QStringLiteral("\r\r"), 14, false, false, {}, 600}, 100.0},
        {"eight lines and more", Inputs{QString(20, u'\n'), 14, false, false, {}, 600}, 220.0},
        {"larger font", Inputs{QStringLiteral("\n\n"), 20, false, false, {}, 600}, 118.0},
        {"visible text: half the container", Inputs{QStringLiteral("a"), 14, true, false, {}, 600}, 300.0},
        {"visible text: at least 160", Inputs{QStringLiteral("a"), 14, true, false, {}, 200}, 160.0},
        {"dragged height wins", Inputs{QStringLiteral("a"), 14, true, false, 90.0, 600}, 90.0},
        {"focus writing: no fixed height", Inputs{QStringLiteral("a"), 14, true, true, 90.0, 600}, std::nullopt},
    };
    for (const HeightCase &c : cases)
        EXPECT_EQ(ComposerEditorHeight::current(c.inputs), c.height) << c.name;
}

// The window owns the divider. Members go in reverse order, so the window takes the divider with
// it while the tracker it was given is still there, and the tracker goes before its scheduler.
class ComposerResizeDividerTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    ScrollActivityTracker tracker{clock.scheduler()};
    QWidget window;
    ComposerResizeDivider *divider = new ComposerResizeDivider(&window);
    QObject observer;
    int stops = 0;

    void SetUp() override
    {
        NotificationCenter::shared().observe(ScrollActivityTracker::didStopNotification, &observer,
                                             [this](const Notification &) { ++stops; });
        tracker.start();
        window.resize(400, 300);
        divider->setGeometry(0, 100, 400, ComposerResizeDivider::hitAreaHeight);
        divider->setScrollActivity(&tracker);
        // Current height, container height and font size: a drag starts at 76, which is also the
        // lower limit.
        divider->setGeometryInputs(76, 600, 14);
        window.show();
    }

    QPoint middle() const { return {divider->width() / 2, divider->height() / 2}; }
    // `dy` counts from the middle, where the press was, so it is the whole movement and not a step
    // from the last move.
    void moveBy(int dy)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(middle() + QPoint(0, dy)),
                         QPointF(divider->mapTo(divider->window(), middle() + QPoint(0, dy))),
                         QPointF(divider->mapToGlobal(middle() + QPoint(0, dy))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(divider, &move);
    }
};

TEST_F(ComposerResizeDividerTest, DragPastTheLowerLimitHoldsScrollingShowsTheDampedPreviewAndCommitsTheLimit)
{
    QSignalSpy committed(divider, &ComposerResizeDivider::heightCommitted);
    QTest::mousePress(divider, Qt::LeftButton, {}, middle());
    EXPECT_TRUE(tracker.isScrolling()) << "cards stop reacting to hover from the first change";
    moveBy(-50);
    ASSERT_NE(divider->preview(), nullptr);
    EXPECT_TRUE(divider->preview()->isVisible());
    EXPECT_EQ(divider->preview()->badgeText(), QStringLiteral("最小"));
    EXPECT_TRUE(divider->preview()->isAtBoundary());
    const int lineY = divider->mapTo(&window, middle()).y();
    // The preview is centred on the line the drag would give, measured in the window's
    // coordinates.
    EXPECT_EQ(divider->preview()->geometry().top() + ComposerResizePreview::overlayHeight / 2, lineY - 15)
        << "61 is 15 above the start of 76";
    // Time alone must not end the scrolling while the button is down.
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(tracker.isScrolling());
    EXPECT_EQ(stops, 0);

    QTest::mouseRelease(divider, Qt::LeftButton, {}, middle() + QPoint(0, -50));
    ASSERT_EQ(committed.size(), 1);
    // The limit of 76 is committed, not the damped 61 on show.
    EXPECT_DOUBLE_EQ(committed.at(0).at(0).toDouble(), 76);
    EXPECT_FALSE(tracker.isScrolling());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(divider->preview()->isVisible());
    EXPECT_TRUE(tracker.isWatching());
}

TEST_F(ComposerResizeDividerTest, ClickWithoutMovementCommitsTheCurrentHeight)
{
    // A height away from the limit of 76, so that a commit of the limit can't pass for the current
    // height.
    divider->setGeometryInputs(130, 600, 14);
    QSignalSpy committed(divider, &ComposerResizeDivider::heightCommitted);
    QTest::mouseClick(divider, Qt::LeftButton, {}, middle());
    ASSERT_EQ(committed.size(), 1);
    EXPECT_DOUBLE_EQ(committed.at(0).at(0).toDouble(), 130);
}

// A hidden divider gets no release, so hiding has to end the drag itself: the tracker is let go
// with one stop notification, and the half-made height is dropped.
TEST_F(ComposerResizeDividerTest, HidingDuringADragReleasesTheTrackerWithoutCommitting)
{
    QSignalSpy committed(divider, &ComposerResizeDivider::heightCommitted);
    QTest::mousePress(divider, Qt::LeftButton, {}, middle());
    moveBy(30);
    divider->hide();
    EXPECT_FALSE(tracker.isScrolling());
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(committed.isEmpty());
    EXPECT_FALSE(divider->isDragging());
}

} // namespace
