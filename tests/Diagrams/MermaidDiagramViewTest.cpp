/*
 * Checks the web view that shows a diagram's source in a page, and the block that takes its height
 * from that page. setCode() loads a page, which can post back a height for the block and an SVG
 * for the shared MermaidRenderCache; a later view of the same source then loads the SVG page
 * instead. Each test creates MermaidTestPages before its views, so that their loads find the test
 * pages. The cache belongs to the whole process, so the test that fills it clears it before and
 * after.
 */
#include "Diagrams/MermaidBlockView.h"
#include "Diagrams/MermaidDiagramView.h"
#include "Diagrams/MermaidRenderCache.h"
#include "MermaidTestPages.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// The spy sees only signals emitted after it is made, so a load that has already ended costs the
// full 20 seconds and gives false. The signal's argument tells whether the load succeeded.
bool mermaidViewTestLoaded(MermaidDiagramView &view)
{
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    return finished.wait(20000) && finished.first().first().toBool();
}

} // namespace

TEST(MermaidDiagramViewTest, AcceptsOnlyPositiveHeightsAndIgnoresHalfPointChanges)
{
    MermaidTestPages pages;
    MermaidBlockView block(QStringLiteral("graph TD"), 260, nullptr);
    // One block takes the cases in turn, so order matters: 300.4 is ignored against the kept 300,
    // and 300.6 is then measured against 300 too, a change of 0.6. The text "x" is no number and
    // leaves the height alone.
    const struct { QVariant body; double expected; } cases[] = {
        {QVariant(0), 260}, {QVariant(-1.0), 260}, {QVariant(QStringLiteral("x")), 260},
        {QVariant(30000), 20000}, {QVariant(300.0), 300}, {QVariant(300.4), 300}, {QVariant(300.6), 300.6},
    };
    for (const auto &c : cases) {
        block.diagramView()->receiveMessage(QStringLiteral("mermaidHeight"), c.body);
        EXPECT_DOUBLE_EQ(block.renderedHeight(), c.expected) << c.body.toString().toStdString();
    }
    // The widget's height is whole pixels, so 300.6 takes 301 and nothing is cut off.
    EXPECT_EQ(block.height(), 301);
}

TEST(MermaidDiagramViewTest, ReloadsOnlyWhenTheSourceChanges)
{
    MermaidTestPages pages;
    MermaidDiagramView view(nullptr);
    for (const char *source : {"graph A", "graph A", "graph B", "graph B"})
        view.setCode(QString::fromUtf8(source));
    // The first "graph A" and the first "graph B" load; each repeat is skipped.
    EXPECT_EQ(view.loadCount(), 2);
}

TEST(MermaidDiagramViewTest, SecondViewOfAPostedDiagramShowsItsCachedSvg)
{
    MermaidTestPages pages;
    // An SVG left from earlier would make the first view show the cached page rather than post its
    // own.
    MermaidRenderCache::shared().clear();
    const QString source = QStringLiteral("post:graph TD; 甲-->乙");
    MermaidBlockView first(source, 260, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return MermaidRenderCache::shared().contains(source); }, 20000));
    EXPECT_EQ(MermaidRenderCache::shared().svg(source), QStringLiteral("<svg>") + source + QStringLiteral("</svg>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.renderedHeight() == 123; }, 20000));

    MermaidDiagramView second(nullptr);
    second.setCode(source);
    // The page is chosen within setCode(), so it can be read before the load has finished.
    EXPECT_EQ(second.loadedPage().fileName(), QStringLiteral("svg.html"));
    ASSERT_TRUE(mermaidViewTestLoaded(second));
    EXPECT_EQ(mermaidTestEvaluate(second.page(), QStringLiteral("window.__zaveloMermaidContent")).toString(),
              MermaidRenderCache::shared().svg(source));
    MermaidRenderCache::shared().clear();
}

TEST(MermaidDiagramViewTest, SourcesArriveInThePageUnchanged)
{
    MermaidTestPages pages;
    MermaidDiagramView view(nullptr);
    // Neighbouring cases must differ, since setCode() skips an unchanged source and the wait for a
    // load would then fail. The second holds a backslash and u0041 as plain characters, which must
    // not arrive as "A".
    const QString cases[] = {
        QStringLiteral("A[\"quoted\"] --> B['single']"),
        QStringLiteral("back\\slash \\n \\u0041"),
        QStringLiteral("line one\nline two\r\n\ttabbed"),
        QStringLiteral("x</script><script>window.hacked = 1</script>"),
        QStringLiteral("中文 «» \u2028 end"),
    };
    for (const QString &source : cases) {
        view.setCode(source);
        ASSERT_TRUE(mermaidViewTestLoaded(view)) << source.toStdString();
        EXPECT_EQ(mermaidTestEvaluate(view.page(), QStringLiteral("window.__zaveloMermaidCode")).toString(), source);
        // Had the fourth source ended the page's script element early, its own script would have
        // set this global.
        EXPECT_FALSE(mermaidTestEvaluate(view.page(), QStringLiteral("window.hacked === 1")).toBool());
    }
}

TEST(MermaidDiagramViewTest, MissingPageShowsTheErrorPageAndKeepsTheHeight)
{
    MermaidTestPages pages(false);
    MermaidBlockView block(QStringLiteral("graph TD"), 260, nullptr);
    // The error page is itself a page that loads, so the load counts as successful.
    ASSERT_TRUE(mermaidViewTestLoaded(*block.diagramView()));
    EXPECT_EQ(mermaidTestEvaluate(block.diagramView()->page(), QStringLiteral("document.querySelector('.wrap pre').textContent"))
                  .toString(),
              MermaidPages::missingTemplateMessage());
    EXPECT_EQ(block.renderedHeight(), 260);
}

namespace {

// Counts what the block lets through. The handlers leave the events accepted, so they go no
// further up.
class MermaidViewTestCard : public QWidget
{
public:
    int presses = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void wheelEvent(QWheelEvent *) override { ++wheels; }
};

} // namespace

TEST(MermaidDiagramViewTest, ClicksAndWheelEventsReachTheCardBeneath)
{
    MermaidTestPages pages;
    MermaidViewTestCard card;
    card.resize(400, 400);
    auto *block = new MermaidBlockView(QStringLiteral("graph TD"), 260, &card);
    block->setGeometry(20, 20, 360, 260);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    ASSERT_TRUE(mermaidViewTestLoaded(*block->diagramView()));
    // Inside the block, which covers x 20 to 379 and y 20 to 279, so the events meet it before the
    // card.
    const QPoint overDiagram(200, 150);

    QTest::mouseClick(card.windowHandle(), Qt::LeftButton, {}, overDiagram);
    // Sent to the window, which routes it to the widget under the point as a real wheel would.
    QWheelEvent wheel(QPointF(overDiagram), QPointF(card.mapToGlobal(overDiagram)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(card.windowHandle(), &wheel);

    // Exactly one: the press is neither swallowed by the web view nor delivered twice.
    EXPECT_EQ(card.presses, 1);
    EXPECT_EQ(card.wheels, 1);
}
