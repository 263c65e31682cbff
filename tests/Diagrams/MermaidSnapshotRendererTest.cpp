#include "Diagrams/MermaidRenderCache.h"
#include "Diagrams/MermaidSnapshotRenderer.h"
#include "MermaidTestPages.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Pauses pass as soon as the event loop turns: the page's own work is what the test waits on.
TimerKit::Scheduler mermaidSnapshotTestScheduler()
{
    // The requested delay is dropped, but the action still goes through the real scheduler and is
    // not called on the spot.
    return [real = TimerKit::mainThreadScheduler()](QObject *context, std::chrono::milliseconds,
                                                    std::function<void()> action) {
        return real(context, std::chrono::milliseconds(0), std::move(action));
    };
}

std::optional<QImage> mermaidSnapshotTestRender(MermaidSnapshotRenderer &renderer, const QString &source)
{
    // Two kinds of failure stay apart: an empty optional means no answer came within 60 seconds, a
    // null image means the renderer answered without a picture.
    std::optional<QImage> result;
    renderer.render(source, [&](const QImage &image) { result = image; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 60000);
    return result;
}

const char mermaidSnapshotTestSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='40'><rect width='100' height='40' fill='red'/></svg>";

} // namespace

TEST(MermaidSnapshotRendererTest, ImageHeightFollowsTheWrapWithinItsBounds)
{
    MermaidTestPages pages;
    MermaidSnapshotRenderer renderer(mermaidSnapshotTestScheduler(), {});
    const QString svg = QString::fromUtf8(mermaidSnapshotTestSvg);
    // A wrap of 30 is raised to the lower bound of 50 and one of 480 is taken as it is. Without a
    // wrap the height is 250, whatever the SVG measures.
    const struct { QString body; int points; } cases[] = {
        {QStringLiteral("<div class='wrap' style='height:30px'><div id='diagram'>%1</div></div>").arg(svg), 50},
        {QStringLiteral("<div class='wrap' style='height:480px'><div id='diagram'>%1</div></div>").arg(svg), 480},
        {QStringLiteral("<div id='diagram'>%1</div>").arg(svg), 250},
        // Too tall for two pixels a point: fewer pixels, the same size in points.
        {QStringLiteral("<div class='wrap' style='height:9000px'><div id='diagram'>%1</div></div>").arg(svg), 9000},
    };
    for (const auto &c : cases) {
        const std::optional<QImage> image = mermaidSnapshotTestRender(renderer, c.body);
        ASSERT_TRUE(image.has_value()) << c.points;
        ASSERT_FALSE(image->isNull()) << c.points;
        EXPECT_LE(image->height(), MermaidSnapshotRenderer::maximumPixelHeight) << c.points;
        EXPECT_NEAR(image->deviceIndependentSize().width(), 600, 1) << c.points;
        EXPECT_NEAR(image->deviceIndependentSize().height(), c.points, 1) << c.points;
        // 8192 points are 16384 pixels at ratio 2. The case of 9000 points would need 18000, so it
        // gets a lower ratio and is left out of this check.
        if (c.points <= 8192) {
            EXPECT_EQ(image->devicePixelRatio(), 2) << c.points;
        }
        // Pixel 20, 20 is point 10, 10 at ratio 2, well inside the red rectangle of 100 by 40.
        EXPECT_EQ(image->pixelColor(20, 20), QColor(Qt::red)) << c.points;
    }
}

// A diagram the page cannot render shows its error text in the page, and so in the image,
// rather than leaving the export with the diagram's source.
TEST(MermaidSnapshotRendererTest, ADiagramThePageCannotRenderGivesAPictureOfItsErrorText)
{
    MermaidTestPages pages;
    MermaidSnapshotRenderer renderer(mermaidSnapshotTestScheduler(), {});
    const std::optional<QImage> image = mermaidSnapshotTestRender(
        renderer,
        QStringLiteral("<div class='wrap' style='padding:12px'><div id='diagram'>"
                       "<pre style='margin:0;font:20px monospace;color:#000'>Parse error on line 2:\n"
                       "graph TD; A--&gt;</pre></div></div>"));
    ASSERT_TRUE(image.has_value());
    ASSERT_FALSE(image->isNull());
    // Padding of 12 above and below plus two lines of 20 at about 1.2 line height make 24 + 48 =
    // 72 points. The margin of 12 allows for the font's own line spacing.
    EXPECT_NEAR(image->deviceIndependentSize().height(), 2 * 12 + 2 * 20 * 1.2, 12);
    // Dark text on the first line's place, nothing beyond the two lines.
    const auto darkPixelsIn = [&image](int fromY, int toY) {
        int count = 0;
        // Rows are counted in pixels, hence the factor 2 in the calls. The alpha test matters
        // because a fully transparent pixel reads as black and would otherwise count as dark.
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < image->width(); ++x)
                count += image->pixelColor(x, y).alpha() > 128 && image->pixelColor(x, y).lightness() < 80;
        return count;
    };
    // In points, the first line is sought from 12 to 34 and the second from 36 to 58. The second
    // is shorter, so fewer dark pixels are asked of it.
    EXPECT_GT(darkPixelsIn(2 * 12, 2 * 34), 100);
    EXPECT_GT(darkPixelsIn(2 * 36, 2 * 58), 50);
}

TEST(MermaidSnapshotRendererTest, MissingPageGivesNoImage)
{
    MermaidTestPages pages(false);
    MermaidSnapshotRenderer renderer(mermaidSnapshotTestScheduler(), {});
    std::optional<QImage> result;
    renderer.render(QStringLiteral("graph TD"), [&](const QImage &image) { result = image; });
    // There is no wait here: with no page to load, the callback has to come before render returns.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isNull());
}

TEST(MermaidSnapshotRendererTest, CachedSvgIsShownThroughTheSvgPage)
{
    MermaidTestPages pages;
    const QString source = QStringLiteral("graph cached");
    MermaidRenderCache::shared().store(QStringLiteral("<div class='wrap' style='height:90px'><div id='diagram'>%1</div></div>")
                                           .arg(QString::fromUtf8(mermaidSnapshotTestSvg)),
                                       source);
    MermaidSnapshotRenderer renderer(mermaidSnapshotTestScheduler(), {});
    const std::optional<QImage> image = mermaidSnapshotTestRender(renderer, source);
    EXPECT_EQ(renderer.lastPage().fileName(), QStringLiteral("svg.html"));
    ASSERT_TRUE(image.has_value() && !image->isNull());
    EXPECT_EQ(image->height(), 180);
    // The cache is shared by the whole process, so the entry is removed before other tests use it.
    MermaidRenderCache::shared().clear();
}
