#include "Diagrams/Engine/MermaidPageRenderer.h"
#include "Diagrams/Engine/MermaidPages.h"
#include "MermaidTestPages.h"
#include "MermaidTestWait.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Pauses pass as soon as the event loop turns: the page's own work is what the test waits on.
TimerKit::Scheduler mermaidPageTestScheduler()
{
    return [real = TimerKit::mainThreadScheduler()](QObject *context, std::chrono::milliseconds,
                                                    std::function<void()> action) {
        return real(context, std::chrono::milliseconds(0), std::move(action));
    };
}

std::optional<MermaidRenderResult> mermaidPageTestRender(MermaidPageRenderer &renderer, const QString &source,
                                                         const MermaidPageRenderer::Options &options = {},
                                                         const QString &cachedSvg = QString())
{
    std::optional<MermaidRenderResult> result;
    renderer.render(source, cachedSvg, options, [&](const MermaidRenderResult &picture) { result = picture; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, mermaidTestRenderLimit);
    return result;
}

MermaidPageRenderer::Options mermaidPageTestLive(int width)
{
    MermaidPageRenderer::Options options;
    options.width = width;
    options.scale = 1;
    options.readiness = MermaidPageRenderer::Readiness::contentShown;
    options.errorPageWhenMissing = true;
    return options;
}

const char mermaidPageTestSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='40'><rect width='100' height='40' fill='red'/></svg>";

// Pixels of `image` between two rows that are dark text on what lies beneath.
int mermaidPageTestDarkPixels(const QImage &image, int fromY, int toY)
{
    int count = 0;
    for (int y = fromY; y < std::min(toY, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() > 128 && image.pixelColor(x, y).lightness() < 128;
    return count;
}

} // namespace

TEST(MermaidPageRendererTest, ImageHeightFollowsTheWrapWithinItsBounds)
{
    MermaidTestPages pages;
    MermaidPageRenderer renderer(mermaidPageTestScheduler(), {});
    const QString svg = QString::fromUtf8(mermaidPageTestSvg);
    const struct { QString body; int points; } cases[] = {
        {QStringLiteral("<div class='wrap' style='height:30px'><div id='diagram'>%1</div></div>").arg(svg), 50},
        {QStringLiteral("<div class='wrap' style='height:480px'><div id='diagram'>%1</div></div>").arg(svg), 480},
        {QStringLiteral("<div id='diagram'>%1</div>").arg(svg), 250},
        // Too tall for two pixels a point: fewer pixels, the same size in points.
        {QStringLiteral("<div class='wrap' style='height:9000px'><div id='diagram'>%1</div></div>").arg(svg), 9000},
    };
    for (const auto &c : cases) {
        const std::optional<MermaidRenderResult> result = mermaidPageTestRender(renderer, c.body);
        ASSERT_TRUE(result.has_value()) << c.points;
        const QImage image = result->image();
        ASSERT_FALSE(image.isNull()) << c.points;
        EXPECT_LE(image.height(), MermaidPageRenderer::maximumPixelHeight) << c.points;
        EXPECT_NEAR(image.deviceIndependentSize().width(), 600, 1) << c.points;
        EXPECT_NEAR(image.deviceIndependentSize().height(), c.points, 1) << c.points;
        if (c.points <= 8192) {
            EXPECT_EQ(image.devicePixelRatio(), 2) << c.points;
        }
        EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red)) << c.points;
    }
}

// A diagram the page cannot render shows its error text in the page, and so in the picture,
// rather than leaving the export with the diagram's source.
TEST(MermaidPageRendererTest, ADiagramThePageCannotRenderGivesAPictureOfItsErrorText)
{
    MermaidTestPages pages;
    MermaidPageRenderer renderer(mermaidPageTestScheduler(), {});
    const std::optional<MermaidRenderResult> result = mermaidPageTestRender(
        renderer,
        QStringLiteral("<div class='wrap' style='padding:12px'><div id='diagram'>"
                       "<pre style='margin:0;font:20px monospace;color:#000'>Parse error on line 2:\n"
                       "graph TD; A--&gt;</pre></div></div>"));
    ASSERT_TRUE(result.has_value());
    const QImage image = result->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.deviceIndependentSize().height(), 2 * 12 + 2 * 20 * 1.2, 12);
    // Dark text on the first line's place, nothing beyond the two lines.
    EXPECT_GT(mermaidPageTestDarkPixels(image, 2 * 12, 2 * 34), 100);
    EXPECT_GT(mermaidPageTestDarkPixels(image, 2 * 36, 2 * 58), 50);
}

// Without the "mermaid" page an export gets no snapshot, while a live block shows the error
// page that says so, at the block's width, and keeps its height: that page reports none.
TEST(MermaidPageRendererTest, MissingPageGivesNoSnapshotButAPictureOfTheErrorPage)
{
    MermaidTestPages pages(false);
    MermaidPageRenderer renderer(mermaidPageTestScheduler(), {});
    std::optional<MermaidRenderResult> snapshot;
    renderer.render(QStringLiteral("graph TD"), QString(), {}, [&](const MermaidRenderResult &result) { snapshot = result; });
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(snapshot->image().isNull());

    const std::optional<MermaidRenderResult> live = mermaidPageTestRender(renderer, QStringLiteral("graph TD"), mermaidPageTestLive(400));
    ASSERT_TRUE(live.has_value());
    const QImage image = live->image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(400, 250)) << "the error page's box";
    EXPECT_FALSE(live->reportedHeight.has_value());
    EXPECT_GT(mermaidPageTestDarkPixels(image, 12, 60), 50) << "the message";
    // The box's outline at its left edge, half way down.
    EXPECT_GT(image.pixelColor(0, 125).alpha(), 0);
}

TEST(MermaidPageRendererTest, CachedSvgIsShownThroughTheSvgPage)
{
    MermaidTestPages pages;
    const QString cached = QStringLiteral("<div class='wrap' style='height:90px'><div id='diagram'>%1</div></div>")
                               .arg(QString::fromUtf8(mermaidPageTestSvg));
    MermaidPageRenderer renderer(mermaidPageTestScheduler(), {});
    const std::optional<MermaidRenderResult> result = mermaidPageTestRender(renderer, QStringLiteral("graph cached"), {}, cached);
    EXPECT_EQ(renderer.lastPage().fileName(), QStringLiteral("svg.html"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image().height(), 180);
}

// The source reaches the page's global unchanged, whatever it holds, and what the page posts
// comes back with the picture: its SVG, and its height as the readiness of a live picture.
TEST(MermaidPageRendererTest, SourcesArriveInThePageUnchangedAndItsMessagesComeBack)
{
    MermaidTestPages pages;
    // Never checked again before the page's own report: a live picture is taken on that.
    MermaidPageRenderer::Timing waitLong;
    waitLong.pollInterval = std::chrono::hours(1);
    MermaidPageRenderer renderer(TimerKit::mainThreadScheduler(), waitLong);
    const QString cases[] = {
        QStringLiteral("A[\"quoted\"] --> B['single']"),
        QStringLiteral("back\\slash \\n \\u0041"),
        QStringLiteral("line one\nline two\r\n\ttabbed"),
        QStringLiteral("x</script><script>window.hacked = 1</script>"),
        QStringLiteral("中文 «» \u2028 end"),
    };
    for (const QString &text : cases) {
        const QString source = QStringLiteral("post:") + text;
        const std::optional<MermaidRenderResult> result = mermaidPageTestRender(renderer, source, mermaidPageTestLive(300));
        ASSERT_TRUE(result.has_value()) << text.toStdString();
        EXPECT_EQ(result->svg, QStringLiteral("<svg>") + source + QStringLiteral("</svg>")) << text.toStdString();
        EXPECT_EQ(result->reportedHeight, std::optional<double>(123)) << text.toStdString();
    }
}

// A page lays out at the picture's width from its first script on: what it reports while it
// is still being read is measured at that width, not at none.
TEST(MermaidPageRendererTest, ThePageHasThePicturesWidthBeforeItsOwnScriptsRun)
{
    MermaidTestPages pages;
    pages.replace(QStringLiteral("mermaid.html"), QByteArray(R"(<!doctype html><html><head><script>
window.webkit.messageHandlers.mermaidHeight.postMessage(document.documentElement.getBoundingClientRect().width);
</script></head><body></body></html>)"));
    MermaidPageRenderer renderer(mermaidPageTestScheduler(), {});
    for (const int width : {480, 320}) {
        const std::optional<MermaidRenderResult> result =
            mermaidPageTestRender(renderer, QStringLiteral("graph TD"), mermaidPageTestLive(width));
        ASSERT_TRUE(result.has_value()) << width;
        EXPECT_EQ(result->reportedHeight, std::optional<double>(width));
    }
}
