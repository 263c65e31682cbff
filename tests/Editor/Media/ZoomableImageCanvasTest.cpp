/*
 * Sends mouse, wheel and key events to the image viewer's canvas and checks what they do to its
 * model and window. Decodes are ready at once, so a picture is in place when a test starts. Delays
 * such as the wait for a possible second click run on a manual scheduler, so a test decides when
 * they expire and can count those still pending.
 */
#include "Editor/Media/ZoomableImageCanvas.h"
#include "Editor/Media/ZoomableImageModel.h"
#include "Editor/Media/ZoomableImageView.h"
#include "support/ManualScheduler.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The viewer's window driven by real input events, on a clock the test moves.
class ZoomableImageCanvasTest : public ::testing::Test {
protected:
    ZoomableImageCanvasTest()
    {
        item.filePaths = {QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg")};
        viewer = std::make_unique<ZoomableImageView>(item, nullptr, clock.scheduler());
        viewer->model().setDecoder(
            [](const QString &, int) { return QtFuture::makeReadyFuture(QImage(400, 300, QImage::Format_RGB32)); });
        viewer->resize(820, 620);
        viewer->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
        // Delivers the finished decode, whose result arrives through the event loop.
        QCoreApplication::processEvents();
    }

    ZoomableImageCanvas *canvas() const { return viewer->canvas(); }
    // Sends one wheel event at the centre of the 820 x 620 window. A pixel delta marks it as
    // coming from a trackpad; without one it counts as a mouse wheel.
    void wheel(int angleY, QPoint pixel = {})
    {
        const QPointF at(410, 310);
        QWheelEvent event(at, canvas()->mapToGlobal(at), pixel, QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &event);
    }

    ManualScheduler clock;
    ImagePreviewItem item;
    // Destroyed before the scheduler it uses, being declared after it.
    std::unique_ptr<ZoomableImageView> viewer;
};

TEST_F(ZoomableImageCanvasTest, ADoubleClickZoomsWithoutAlsoClosing)
{
    QSignalSpy dismissed(viewer.get(), &ZoomableImageView::dismissed);
    const QPoint at(600, 310);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, at);
    // The first click began a wait that would close the viewer. Passing the whole interval shows
    // that the double click cancelled it.
    clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    EXPECT_DOUBLE_EQ(viewer->model().scale(), 3.0);
    EXPECT_EQ(dismissed.count(), 0);

    // Zoomed, a single click does nothing; unzoomed it closes once the interval has passed.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at);
    clock.advance(1000ms);
    EXPECT_EQ(dismissed.count(), 0);
    // Goes back to 1x through the model, so no extra mouse event starts a wait of its own.
    viewer->model().doubleClicked(at);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dismissed.count(), 0);
    clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(ZoomableImageCanvasTest, WheelArrowsButtonsAndEscapeReachTheModel)
{
    wheel(120);
    EXPECT_NEAR(viewer->model().scale(), 1.2, 1e-9);
    wheel(120, QPoint(0, 4)); // a trackpad
    // The angle is again 120, but the pixel delta selects the finer step: 1.2 x 1.08 = 1.296.
    EXPECT_NEAR(viewer->model().scale(), 1.2 * 1.08, 1e-9);

    QTest::keyClick(canvas(), Qt::Key_Right);
    EXPECT_EQ(viewer->model().currentIndex(), 1);
    EXPECT_DOUBLE_EQ(viewer->model().scale(), 1.0);
    QTest::mouseClick(canvas(), Qt::LeftButton, {},
                      canvas()->controlRect(ZoomableImageCanvas::Control::next).center().toPoint());
    // With two pictures, next wraps from index 1 to 0.
    EXPECT_EQ(viewer->model().currentIndex(), 0);

    QSignalSpy dismissed(viewer.get(), &ZoomableImageView::dismissed);
    QTest::keyClick(canvas(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(viewer->isVisible());
}

// Ctrl+C or a click and at once Esc: the viewer is gone while the copy's check mark and the
// click's wait for a double click are still pending; neither may reach it afterwards.
TEST_F(ZoomableImageCanvasTest, ClosingRightAfterACopyOrAClickLeavesNothingToFire)
{
    // An empty copier keeps the test away from the system clipboard.
    viewer->model().setCopier([](const QImage &) {});
    QTest::keyClick(canvas(), Qt::Key_C, Qt::ControlModifier);
    // Copying decodes the file again, and the check mark appears only once that result is
    // delivered.
    QCoreApplication::processEvents();
    ASSERT_TRUE(viewer->model().copiedFeedback());
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(600, 310));
    // One is the check mark's timeout, the other the click's wait, which starts because the
    // picture is not zoomed.
    ASSERT_EQ(clock.pendingCount(), 2);

    QTest::keyClick(canvas(), Qt::Key_Escape);
    viewer.reset();
    // Long enough for both delays to expire with the viewer already destroyed; a callback still
    // scheduled would then reach a dead object.
    clock.advance(2000ms);
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace
