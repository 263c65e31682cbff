/*
 * Checks how the media widgets move by stepping a hand-driven clock to chosen moments and
 * comparing the value shown then with the expected curve. A test acts on a widget or its model,
 * reads the starting value, advances by half the duration, then by the rest. Image loading is held
 * back separately, in an executor run by hand or in promises the viewer fixture finishes, so
 * loading and motion can be told apart. Several tests close by checking that nothing is animating
 * any more, since a leftover animation would keep repainting.
 */
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSUnfoldBox.h"
#include "Editor/Media/AsyncThumbnail.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/Media/AudioTranscriptText.h"
#include "Editor/Media/ImageCache.h"
#include "Editor/Media/ZoomableImageCanvas.h"
#include "Editor/Media/ZoomableImageModel.h"
#include "Editor/Media/ZoomableImageView.h"
#include "Editor/ViewModel/ManualExecutor.h"
#include "support/ManualAnimationClock.h"
#include "support/ManualScheduler.h"
#include "support/PointerEvents.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class MediaMotionTest : public ::testing::Test {
protected:
    // Fixture members outlive the widgets a test body creates, so a window is destroyed while the
    // clock still exists.
    ManualAnimationClock clock;
    ManualScheduler timers;
};

// The hover runs for 150 ms: 75 ms gives exactly one half, and the second 75 ms completes it. The
// value must start at 0 on entering, so a jump to the hovered look would fail here.
TEST_F(MediaMotionTest, FileCardOutlineEasesInOverAQuarterOfASecondLess)
{
    QWidget window;
    auto *card = new AttachmentCardView(&window);
    AttachmentCardView::Content content;
    content.filename = QStringLiteral("报告.pdf");
    content.filePath = QStringLiteral("/files/报告.pdf");
    card->setContent(content);
    card->move(10, 10);
    window.resize(400, 120);
    window.show();

    PointerEvents::enter(card);
    EXPECT_DOUBLE_EQ(card->hoverProgress(), 0.0);
    clock.advance(75ms);
    EXPECT_NEAR(card->hoverProgress(), 0.5, 1e-9);
    clock.advance(75ms);
    EXPECT_DOUBLE_EQ(card->hoverProgress(), 1.0);
    EXPECT_FALSE(clock.isAnimating());
}

// The spinner turns while the file is read; a file that turns out missing stops it (a
// thumbnail in view would otherwise repaint for ever) and shows the missing-image state.
TEST_F(MediaMotionTest, AThumbnailTurnsWhileItLoadsAndStopsWhenItsFileIsMissing)
{
    ManualExecutor queue;
    // The loader returns a null image, which counts as a file that cannot be read. Reads wait in
    // the queue, and the last argument runs its job inline, so runAll() both reads and delivers
    // before it returns.
    ImageCache cache([](const QString &, int) { return QImage(); }, queue, [](std::function<void()> job) { job(); });
    QWidget window;
    auto *thumbnail = new AsyncThumbnail(&window, &cache);
    thumbnail->setFilePath(QStringLiteral("/photos/gone.jpg"));
    window.resize(200, 200);
    window.show();
    DSSpinner *spinner = thumbnail->spinner();
    // Stops the test here, because the next lines dereference the spinner.
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isTurning());
    EXPECT_EQ(spinner->geometry().center(), thumbnail->rect().center());

    queue.runAll();
    EXPECT_TRUE(thumbnail->isMissing());
    EXPECT_EQ(thumbnail->spinner(), nullptr);
    EXPECT_FALSE(clock.isAnimating());
    const QImage shown = thumbnail->grab().toImage();
    // The background colour is sampled near the left edge at mid height, clear of the symbol. The
    // loops then count differing pixels in the middle third each way: a height of 90 would scan
    // rows 30 to 59. A bare fill would count 0.
    const QColor fill = shown.pixelColor(4, shown.height() / 2);
    int marked = 0;
    for (int y = shown.height() / 3; y < 2 * shown.height() / 3; ++y)
        for (int x = shown.width() / 3; x < 2 * shown.width() / 3; ++x)
            marked += shown.pixelColor(x, y) != fill;
    EXPECT_GT(marked, 20) << "a picture symbol in the middle of the placeholder";

    // Shown again, the file is tried again, without turning meanwhile.
    window.hide();
    window.show();
    // runAll() emptied the queue, so the one pending job is the new attempt.
    EXPECT_EQ(queue.pending(), 1);
    EXPECT_EQ(thumbnail->spinner(), nullptr);
}

TEST_F(MediaMotionTest, TranscriptUnfoldsAlongTheUnfoldingAnimation)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *transcript = new AudioTranscriptText(&window);
    column->addWidget(transcript);
    // The stretch takes up the height the box does not use, so the box can grow from 0 to its full
    // height.
    column->addStretch(1);
    AudioTranscript text;
    text.text = QStringLiteral("今天去了海边，风很大。");
    text.segments = {AudioTranscriptSegment(QStringLiteral("今天去了海边，"), 0, 2),
                     AudioTranscriptSegment(QStringLiteral("风很大。"), 2, 2)};
    transcript->setTranscript(text, std::nullopt);
    window.resize(360, 300);
    window.show();

    transcript->toggleButton()->click();
    // Heights are only meaningful once the layout has run, hence the explicit pass before the
    // first reading.
    ManualAnimationClock::layOut();
    DSUnfoldBox *box = transcript->textBox();
    QLabel *label = transcript->textLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(box->height(), 0);
    clock.advanceLaidOut(75ms);
    const int full = label->heightForWidth(box->width());
    // 75 ms is half of the unfolding, so the expected height is the full height times the curve at
    // 0.5, rounded to whole pixels.
    EXPECT_EQ(box->height(), qRound(full * DS::Anims::expand().curve.valueForProgress(0.5)));
    // The label has its full height from the start and the box merely uncovers it; a label resized
    // with the box would shift or rewrap during the motion.
    EXPECT_EQ(label->geometry(), QRect(0, 0, box->width(), full)) << "the text keeps its size and place";
    clock.advanceLaidOut(75ms);
    EXPECT_EQ(box->height(), full);

    // The disclosure answers mid-fold, at the place it keeps.
    transcript->toggleButton()->click();
    clock.advance(75ms);
    // A real mouse event at the button's centre, unlike click(), only works if the button is still
    // where it can be hit. Arriving halfway through the fold, it turns the motion round to
    // expanded.
    QTest::mouseClick(transcript->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(transcript->isExpanded());
    clock.advance(150ms);
    transcript->toggleButton()->click();
    // This fold runs its whole 150 ms, after which the box is hidden rather than left at height 0.
    clock.advance(150ms);
    EXPECT_TRUE(box->isHidden());
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(&window), 0);
}

// The viewer with two pictures whose decoding the test finishes.
class ImageViewerMotionTest : public MediaMotionTest {
protected:
    ImageViewerMotionTest()
    {
        item.filePaths = {QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg")};
        viewer = std::make_unique<ZoomableImageView>(item, nullptr, timers.scheduler());
        // Each decode is handed out as a started but unfinished promise, so the viewer stays in
        // its loading state until finishDecodes() is called. The decoder is set before show().
        viewer->model().setDecoder([this](const QString &, int) {
            decodes.append(std::make_shared<QPromise<QImage>>());
            decodes.last()->start();
            return decodes.last()->future();
        });
        viewer->resize(820, 620);
        viewer->show();
    }

    // Gives each waiting decode a 400 x 300 picture. Results arrive through the event loop, so
    // events are processed before returning; a decode requested during that step stays in the list
    // for the next call.
    void finishDecodes()
    {
        for (const auto &decode : decodes) {
            decode->addResult(QImage(400, 300, QImage::Format_RGB32));
            decode->finish();
        }
        decodes.clear();
        QCoreApplication::processEvents();
    }

    ZoomableImageCanvas *canvas() const { return viewer->canvas(); }

    ImagePreviewItem item;
    QList<std::shared_ptr<QPromise<QImage>>> decodes;
    // Declared last and so destroyed first: its decoder writes to decodes through this fixture,
    // and its scheduler belongs to the base fixture.
    std::unique_ptr<ZoomableImageView> viewer;
};

TEST_F(ImageViewerMotionTest, FadesInWhileTheSpinnerTurns)
{
    // No decode has finished yet, so the fade is shown to run on its own for 160 ms, without
    // waiting for the picture.
    EXPECT_DOUBLE_EQ(canvas()->appearance(), 0.0);
    EXPECT_TRUE(canvas()->isSpinning());
    clock.advance(80ms);
    EXPECT_NEAR(canvas()->appearance(), DS::Animation::easeOut(160ms).curve.valueForProgress(0.5), 1e-9);
    clock.advance(80ms);
    EXPECT_DOUBLE_EQ(canvas()->appearance(), 1.0);
    finishDecodes();
    EXPECT_FALSE(canvas()->isSpinning());
    EXPECT_FALSE(clock.isAnimating());
}

TEST_F(ImageViewerMotionTest, ZoomsEaseQuicklyAndTheWayBackAlongTheHoverAnimation)
{
    finishDecodes();
    // Lets the opening fade run out, so that only the zoom moves from here on.
    clock.advance(1s);
    const QPointF centre = QRectF(canvas()->rect()).center();
    struct Step {
        const char *name;
        qreal target;
        DS::Animation animation;
    };
    const Step steps[] = {
        {"to 3x", 3.0, DS::Animation::easeOut(150ms)},
        {"back to 1x", 1.0, DS::Anims::hover()},
    };
    qreal from = 1.0;
    for (const Step &step : steps) {
        viewer->model().doubleClicked(centre);
        // The model takes the new scale at once; only the scale the canvas shows eases after it,
        // and so still equals the old one.
        ASSERT_DOUBLE_EQ(viewer->model().scale(), step.target) << step.name;
        EXPECT_DOUBLE_EQ(canvas()->shownScale(), from) << step.name;
        const auto half = step.animation.duration / 2;
        clock.advance(half);
        // For the way in this is 1 + 2 times the curve at 0.5; for the way back, 3 - 2 times it.
        EXPECT_NEAR(canvas()->shownScale(), from + (step.target - from) * step.animation.curve.valueForProgress(0.5),
                    1e-6)
            << step.name;
        clock.advance(half);
        EXPECT_DOUBLE_EQ(canvas()->shownScale(), step.target) << step.name;
        from = step.target;
    }
    // The zoom label fades in with the zoom and out with the way back.
    viewer->model().doubleClicked(centre);
    // The loop ended at 1x, so this double click zooms in again. The label takes 200 ms, longer
    // than the 150 ms of the zoom, so both are done before the paging below.
    EXPECT_DOUBLE_EQ(canvas()->zoomLabelOpacity(), 0.0);
    clock.advance(100ms);
    EXPECT_NEAR(canvas()->zoomLabelOpacity(), 0.5, 1e-9);
    clock.advance(100ms);
    EXPECT_DOUBLE_EQ(canvas()->zoomLabelOpacity(), 1.0);

    // Paging shows the next picture at once and eases its zoom back.
    QTest::keyClick(canvas(), Qt::Key_Right);
    EXPECT_EQ(viewer->model().currentIndex(), 1);
    EXPECT_DOUBLE_EQ(canvas()->shownScale(), 3.0);
    clock.advance(100ms);
    // Halfway from 3 to 1 is 2.
    EXPECT_NEAR(canvas()->shownScale(), 2.0, 1e-9);
    clock.advance(100ms);
    EXPECT_DOUBLE_EQ(canvas()->shownScale(), 1.0);
    // The second picture's decode has been waiting since the page turn, and its spinner would keep
    // the clock animating.
    finishDecodes();
    EXPECT_FALSE(clock.isAnimating());

    // A pinch follows the fingers at once.
    viewer->model().pinchChanged(2.0);
    // Read without advancing the clock: 1x times 2.0 must show immediately.
    EXPECT_DOUBLE_EQ(canvas()->shownScale(), 2.0);
}

} // namespace
