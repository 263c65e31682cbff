/*
 * Renders diagrams with the real script and checks the outcome by its pixels, its size or the
 * page's DOM. The diagrams go in by four ways: a memo body on screen, the page renderer alone, the
 * PNG export of a memo, and a bare web page. Rendering is asynchronous, so each test waits for a
 * condition with a time limit before it looks at the result. The theme, the render cache and the
 * file chooser are shared by the process, which is why tests set them up first or put them back
 * afterwards.
 */
#include "DesignSystem/DS.h"
#include "Diagrams/Engine/MermaidPageRenderer.h"
#include "Diagrams/Engine/MermaidPages.h"
#include "Diagrams/Engine/MermaidWebPage.h"
#include "Diagrams/Engine/MermaidWebProfile.h"
#include "Diagrams/MermaidBlockView.h"
#include "Diagrams/MermaidDiagrams.h"
#include "Diagrams/MermaidRenderCache.h"
#include "Core/Models/Memo.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/Sharing/MemoImageExporter.h"
#include "Core/Models/DisplayConfig.h"
#include "MermaidTestPages.h"
#include "MermaidTestWait.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/TempRoot.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The bundled pages with the real mermaid script: a few renders only, each costs seconds.
// With ZAVELO_DIAGRAM_SCREENSHOTS set to a folder, the pictures are saved there as
// "diagram-live-<theme>.png" and "diagram-snapshot.png".
const auto mermaidRealFlowchart = QStringLiteral("flowchart TD\n  起床[早上起床] --> 跑步{去公园跑步?}\n"
                                                 "  跑步 -->|晴天| 公园[公园五公里]\n  跑步 -->|下雨| 读书[在家读书]\n");
const auto mermaidRealSequence = QStringLiteral("sequenceDiagram\n  participant 我\n  participant 朋友\n"
                                                "  我->>朋友: 周末去爬山吗？\n  朋友-->>我: 好啊，几点出发？\n"
                                                "  我->>朋友: 早上七点，山脚见\n");

// Does nothing unless the environment variable names a folder. ASSERT_TRUE returns from this
// helper alone: a failed save marks the test as failed, but the caller carries on.
void mermaidRealSave(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZAVELO_DIAGRAM_SCREENSHOTS");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
    }
}

} // namespace

TEST(MermaidRealRenderTest, MemoBodyShowsTheDiagramAtThePagesHeightInBothThemes)
{
    usePrivateUserDefaults();
    MermaidDiagrams::install();
    // Cleared once, before the loop: in the first theme the cache check below can only be met by a
    // render made here.
    MermaidRenderCache::shared().clear();
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        QWidget card;
        card.setAutoFillBackground(true);
        QPalette palette = card.palette();
        palette.setColor(QPalette::Window, DS::Colors::cardBackground());
        card.setPalette(palette);
        auto *layout = new QVBoxLayout(&card);
        layout->setContentsMargins(20, 20, 20, 20);
        auto *body = new MarkdownTextView(QStringLiteral("今天的计划：\n\n```mermaid\n") + mermaidRealFlowchart
                                          + QStringLiteral("```\n\n就这样。"));
        layout->addWidget(body);
        card.resize(560, 640);
        card.show();
        // The block is looked at only once the window is on screen, so the waits below run against
        // a widget that is really being shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        auto *block = card.findChild<MermaidBlockView *>();
        ASSERT_NE(block, nullptr);
        // 260 stands for the height before the page has reported its own. The wait therefore
        // relies on the flowchart not measuring exactly 260.
        ASSERT_TRUE(mermaidTestWaitFor([&] { return block->renderedHeight() != 260; }, mermaidTestRenderLimit));
        // The body hands the block's text with or without its last line break.
        EXPECT_TRUE(MermaidRenderCache::shared().contains(mermaidRealFlowchart)
                    || MermaidRenderCache::shared().contains(mermaidRealFlowchart.chopped(1)));
        // A fractional page height is rounded up so that the last row is not cut off: 412.3 would
        // give a widget 413 high.
        EXPECT_EQ(block->height(), int(std::ceil(block->renderedHeight())));
        // Wait for the diagram to be painted at its new size: node fills show near its top and bottom.
        const auto hasNodeFill = [&](const QImage &shot, int top) {
            // The picture is of the whole card, so the block's corner is first mapped into the
            // card's coordinates. From there a band of 120 rows is sampled, every second pixel
            // each way.
            const QPoint origin = block->mapTo(&card, QPoint(0, 0));
            for (int y = origin.y() + top; y < origin.y() + top + 120; y += 2)
                for (int x = origin.x(); x < origin.x() + block->width(); x += 2) {
                    const QColor pixel = shot.pixelColor(x, y);
                    // Looks for a pale, nearly colourless fill that is neither the card nor pure
                    // white. A grey of 240, 240, 240 has saturation 0 and lightness 240 and
                    // passes; dark text fails on lightness.
                    if (pixel != DS::Colors::cardBackground() && pixel != QColor(Qt::white) && pixel.saturation() < 20
                        && pixel.lightness() > 200)
                        return true;
                }
            return false;
        };
        const auto painted = [&] {
            // A fresh picture is taken at each try, since the page paints some time after its
            // height is known. Both the first and the last 120 rows must show a fill; a diagram
            // still painted at a smaller size could satisfy the upper band alone.
            const QImage shot = card.grab().toImage();
            return hasNodeFill(shot, 0) && hasNodeFill(shot, block->height() - 120);
        };
        // The body gave the block the page's height, so the closing line sits below the diagram.
        EXPECT_GE(body->height(), block->geometry().bottom());
        ASSERT_TRUE(mermaidTestWaitFor(painted, 30000)) << theme.rawValue().toStdString();
        mermaidRealSave(card.grab().toImage(), QStringLiteral("diagram-live-%1.png").arg(theme.rawValue()));
    }
    // The stored theme outlives the test, so it is left at a fixed value whichever theme the loop
    // ended with.
    DS::Theme::store(DS::Theme::morning);
}

TEST(MermaidRealRenderTest, SequenceDiagramSnapshotHasItsChineseLabels)
{
    MermaidPageRenderer renderer(TimerKit::mainThreadScheduler(), {});
    std::optional<QImage> result;
    // The second argument is the cached SVG, empty here, so the diagram has to be drawn from its
    // source.
    renderer.render(mermaidRealSequence, QString(), {}, [&](const MermaidRenderResult &picture) { result = picture.image(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, mermaidTestRenderLimit));
    ASSERT_FALSE(result->isNull());
    // The width is in pixels: at the ratio of 2 checked below, 1200 pixels are 600 points.
    EXPECT_EQ(result->width(), 1200);
    EXPECT_GT(result->height(), 200);
    EXPECT_EQ(result->devicePixelRatio(), 2);
    mermaidRealSave(*result, QStringLiteral("diagram-snapshot.png"));
}

TEST(MermaidRealRenderTest, PngExportOfAMemoDrawsTheDiagramNotItsCode)
{
    usePrivateUserDefaults();
    MermaidDiagrams::install();
    TempRoot root;
    ScriptedSaveFileChooser chooser;
    chooser.answer = root.filePath(QStringLiteral("memo.png"));
    // The chooser lives on this test's stack, so the previous one must be back in place before the
    // function returns. The scripted answer stands in for a user picking a file name.
    SaveFileChooser *previous = SaveFileChooser::setShared(&chooser);
    Memo memo;
    memo.time = QStringLiteral("09:30");
    memo.body = QStringLiteral("周末：\n\n```mermaid\n") + mermaidRealSequence + QStringLiteral("```\n");
    MemoImageExporter::exportImage(memo, QDate(2024, 5, 18), MemoImageStyle::card, DisplayConfig{}, nullptr, {});
    // The export hands back nothing to wait on here, so the file's appearance is the sign that it
    // has finished.
    ASSERT_TRUE(mermaidTestWaitFor([&] { return root.exists(QStringLiteral("memo.png")); }, mermaidTestRenderLimit));
    SaveFileChooser::setShared(previous);

    const QImage exported = QImage::fromData(root.read(QStringLiteral("memo.png")), "PNG");
    ASSERT_FALSE(exported.isNull());
    // The participants' boxes are filled grey, which the code text never is.
    int greyPixels = 0;
    // Every second pixel each way means one in four is sampled, so more than 1000 hits stand for
    // roughly 4000 grey pixels. Equal channels from 230 to 240 leave out white paper as well as
    // coloured or dark text.
    for (int y = 0; y < exported.height(); y += 2)
        for (int x = 0; x < exported.width(); x += 2) {
            const QColor pixel = exported.pixelColor(x, y);
            if (pixel.red() == pixel.green() && pixel.green() == pixel.blue() && pixel.red() >= 230 && pixel.red() <= 240)
                ++greyPixels;
        }
    EXPECT_GT(greyPixels, 1000);
    mermaidRealSave(exported, QStringLiteral("diagram-export.png"));
}

TEST(MermaidRealRenderTest, ScriptsInLabelsDoNotRun)
{
    // The image has a source that cannot load, so its error handler would set window.hacked if the
    // label reached the page unchanged.
    const QString source = QStringLiteral("flowchart TD\n  A[\"<img src=x onerror='window.hacked=1'>标签\"] --> B[结束]\n");
    MermaidWebPage page(nullptr);
    // The source is handed over as a script that defines a global. It must be inserted before the
    // load, because scripts added later do not reach a page already loaded.
    page.scripts().insert(MermaidWebProfile::globalDefinition(MermaidPages::codeGlobal, source));
    page.load(MermaidPages::templateURL(QStringLiteral("mermaid"), QStringLiteral("html")));
    // Without this wait the two checks below would also hold on a page that had drawn nothing.
    ASSERT_TRUE(mermaidTestWaitFor(
        [&] { return mermaidTestEvaluate(&page, QStringLiteral("!!document.querySelector('#diagram svg')")).toBool(); },
        mermaidTestRenderLimit));
    // The label's handler is gone from what the page shows, so it can never run.
    EXPECT_FALSE(mermaidTestEvaluate(&page, QStringLiteral("document.querySelector('#diagram').innerHTML"))
                     .toString()
                     .contains(QStringLiteral("onerror")));
    EXPECT_FALSE(mermaidTestEvaluate(&page, QStringLiteral("window.hacked === 1")).toBool());
}
