#include "Editor/Media/ZoomableImageModel.h"
#include "Editor/Media/ImageFileReader.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>
#include <QHash>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QSizeF container(800, 600);

// A viewer model whose decodes the test answers by hand, in a container of 800 x 600.
class ZoomableImageModelTest : public ::testing::Test {
protected:
    std::unique_ptr<ZoomableImageModel> make(const QStringList &paths, int startIndex = 0)
    {
        auto model = std::make_unique<ZoomableImageModel>(paths, startIndex);
        model->setDecoder([this](const QString &path, int side) {
            auto promise = std::make_shared<QPromise<QImage>>();
            promise->start();
            held.append({path, promise});
            sides.append(side);
            return promise->future();
        });
        model->setCopier([this](const QImage &image) { copied << image; });
        model->setScheduler(clock.scheduler());
        model->setContainerSize(container);
        return model;
    }

    // Answers the oldest held decode: an image of that size, or none.
    void answer(QSize size = QSize(400, 300))
    {
        auto [path, promise] = held.takeFirst();
        promise->addResult(size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32));
        promise->finish();
        QCoreApplication::processEvents();
    }

    // A model showing a decoded image of `size`.
    std::unique_ptr<ZoomableImageModel> shown(QSize size = QSize(400, 300),
                                              const QStringList &paths = {"a.png", "b.png"})
    {
        auto model = make(paths);
        model->loadCurrent();
        answer(size);
        return model;
    }

    QList<std::pair<QString, std::shared_ptr<QPromise<QImage>>>> held;
    // The side each decode was asked for.
    QList<int> sides;
    QList<QImage> copied;
    ManualScheduler clock;
};

TEST_F(ZoomableImageModelTest, TheStartIndexIsClampedToTheList)
{
    struct Case {
        int count;
        int start;
        int shown;
        bool multiple;
    };
    for (const Case &c : {Case{3, 7, 2, true}, Case{3, -4, 0, true}, Case{1, 0, 0, false}, Case{0, 5, 0, false}}) {
        SCOPED_TRACE(c.count * 100 + c.start);
        QStringList paths;
        for (int i = 0; i < c.count; ++i)
            paths << QStringLiteral("%1.png").arg(i);
        auto model = make(paths, c.start);
        EXPECT_EQ(model->currentIndex(), c.shown);
        EXPECT_EQ(model->hasMultiple(), c.multiple);
        // Arrows page only between several images; otherwise they travel on.
        EXPECT_EQ(model->handleArrowKey(Qt::Key_Right), c.multiple);
        EXPECT_EQ(model->currentPath().has_value(), c.count > 0);
    }
    held.clear();
    auto empty = make({});
    empty->loadCurrent();
    EXPECT_TRUE(held.isEmpty());
    EXPECT_FALSE(empty->didFinishLoading()); // the spinner stays
}

TEST_F(ZoomableImageModelTest, PagingWrapsAroundAndStartsEachImageAtOneX)
{
    auto model = shown(QSize(400, 300), {"a.png", "b.png", "c.png"});
    model->doubleClicked(QPointF(600, 300));
    model->goPrevious();
    EXPECT_EQ(model->currentIndex(), 2);
    EXPECT_EQ(model->counterText(), QStringLiteral("3 / 3"));
    EXPECT_EQ(model->scale(), 1.0);
    EXPECT_EQ(model->offset(), QPointF());
    model->goNext();
    EXPECT_EQ(model->currentIndex(), 0);
    // Image 0 is decoded already: it shows at once, without a new decode.
    EXPECT_TRUE(model->didFinishLoading());
    EXPECT_EQ(held.size(), 1); // only image 2's decode
}

TEST_F(ZoomableImageModelTest, ALateDecodeOfAnotherImageDoesNotFinishTheCurrentOne)
{
    auto model = make({"a.png", "b.png"});
    model->loadCurrent();
    model->goNext();
    answer(); // a.png, no longer shown
    EXPECT_FALSE(model->didFinishLoading());
    answer(QSize()); // b.png cannot be read
    EXPECT_TRUE(model->didFinishLoading());
    EXPECT_TRUE(model->currentImage().isNull()); // the failure panel
    model->goPrevious();
    EXPECT_FALSE(model->currentImage().isNull());
    model->goNext();
    EXPECT_EQ(held.size(), 1); // a failed image is decoded again
}

TEST_F(ZoomableImageModelTest, DoubleClickZoomsToThreeXAboutThePointAndBack)
{
    auto model = shown();
    model->doubleClicked(QPointF(600, 300));
    EXPECT_DOUBLE_EQ(model->scale(), 3.0);
    // The image point under the pointer stays there: 200 right of centre before and after.
    EXPECT_EQ(model->offset(), QPointF(-400, 0));
    EXPECT_TRUE(model->showsZoomLabel());
    EXPECT_EQ(model->zoomLabelText(), QStringLiteral("300%"));

    model->doubleClicked(QPointF(10, 10));
    EXPECT_DOUBLE_EQ(model->scale(), 1.0);
    EXPECT_EQ(model->offset(), QPointF());
    EXPECT_FALSE(model->showsZoomLabel());
}

TEST_F(ZoomableImageModelTest, TheWheelZoomsByItsStepWithinOneToEightX)
{
    struct Case {
        const char *what;
        qreal startScale;
        qreal delta;
        bool precise;
        qreal expected;
    };
    const QList<Case> cases = {
        {"mouse up", 1.0, 120, false, 1.2},     {"trackpad up", 1.0, 3, true, 1.08},
        {"mouse down", 2.4, -120, false, 2.0},  {"down at 1x", 1.0, -120, false, 1.0},
        {"sideways at 1x", 1.0, 0, false, 1.0}, {"up at 8x", 8.0, 120, false, 8.0},
        {"past 8x", 7.5, 120, false, 8.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto model = shown();
        model->zoomTo(c.startScale, QPointF(400, 300));
        model->wheel(c.delta, c.precise, QPointF(400, 300));
        EXPECT_NEAR(model->scale(), c.expected, 1e-9);
    }
}

TEST_F(ZoomableImageModelTest, APinchSnapsBackBelowOnePointZeroZeroOneAndOtherwiseStaysInBounds)
{
    auto model = shown();
    model->doubleClicked(QPointF(0, 0)); // 3x, offset toward the top left corner
    EXPECT_EQ(model->offset(), QPointF(800, 600));
    model->pinchChanged(2.0 / 3.0);
    EXPECT_DOUBLE_EQ(model->scale(), 2.0);
    model->pinchEnded();
    EXPECT_EQ(model->offset(), QPointF(400, 300)); // the limits at 2x

    model->pinchChanged(0.1);
    EXPECT_DOUBLE_EQ(model->scale(), 1.0);
    model->pinchChanged(1.0004 / 2.0);
    model->pinchEnded();
    EXPECT_DOUBLE_EQ(model->scale(), 1.0);
    EXPECT_EQ(model->offset(), QPointF());

    model->pinchChanged(20);
    EXPECT_DOUBLE_EQ(model->scale(), 8.0);
}

TEST_F(ZoomableImageModelTest, DraggingMovesOnlyAZoomedImageAndNeverOpensAGap)
{
    auto model = shown(QSize(100, 600)); // as tall as the container, far narrower
    model->panChanged(QPointF(50, 50));
    EXPECT_EQ(model->offset(), QPointF());

    model->zoomTo(3.0, QPointF(400, 300));
    model->panChanged(QPointF(5000, -5000));
    // 300 wide at 3x: narrower than the container, so it stays centred across.
    EXPECT_EQ(model->offset(), QPointF(0, -600));
    model->panEnded();
    model->panChanged(QPointF(0, 100));
    EXPECT_EQ(model->offset(), QPointF(0, -500));
}

TEST_F(ZoomableImageModelTest, ASingleClickClosesOnlyAnUnzoomedImage)
{
    auto model = shown();
    QSignalSpy dismissed(model.get(), &ZoomableImageModel::dismissRequested);
    model->zoomTo(2.0, QPointF(400, 300));
    model->singleClicked();
    EXPECT_EQ(dismissed.count(), 0);
    model->zoomTo(1.0, QPointF(400, 300));
    model->singleClicked();
    EXPECT_EQ(dismissed.count(), 1);
}

// The image is decoded at the size it shows at: the container's, in device pixels; a zoom
// that shows more pixels than were decoded decodes again, larger, until the file has no more.
TEST_F(ZoomableImageModelTest, DecodesAtTheShownSizeAndAgainWhenAZoomShowsMore)
{
    auto model = make({"big.jpg"});
    model->setPixelRatio(2);
    model->loadCurrent();
    ASSERT_EQ(sides, QList<int>{1600});
    answer(QSize(1600, 1200));
    model->zoomTo(1.5, QPointF(400, 300));
    model->zoomTo(3, QPointF(400, 300));
    ASSERT_EQ(sides, (QList<int>{1600, 3200, 6400}));
    EXPECT_EQ(model->currentImageSize(), QSizeF(1600, 1200)) << "the image shown stays until the sharper one is in";
    answer(QSize(3200, 2400));
    answer(QSize(6400, 4800));
    EXPECT_EQ(model->currentImageSize(), QSizeF(6400, 4800));
    model->zoomTo(1, QPointF(400, 300));
    EXPECT_EQ(sides.size(), 3);

    // A file smaller than asked for has nothing more to show.
    auto small = make({"small.jpg"});
    small->loadCurrent();
    answer(QSize(640, 480));
    small->zoomTo(8, QPointF(400, 300));
    EXPECT_EQ(sides.size(), 4);
}

TEST_F(ZoomableImageModelTest, CopyingDecodesTheFileAgainAndShowsTheCheckMarkForOnePointTwoSeconds)
{
    auto model = shown();
    model->copyCurrentImage();
    EXPECT_EQ(sides.last(), ImageFileReader::copySide);
    EXPECT_TRUE(copied.isEmpty());
    answer();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(model->copiedFeedback());
    clock.advance(1199ms);
    EXPECT_TRUE(model->copiedFeedback());
    clock.advance(1ms);
    EXPECT_FALSE(model->copiedFeedback());

    model->copyCurrentImage();
    answer(QSize()); // the file cannot be read any more
    EXPECT_EQ(copied.size(), 1);
    EXPECT_FALSE(model->copiedFeedback());
}

} // namespace
