#include "Diagrams/MermaidBlockView.h"
#include "Diagrams/MermaidRendererClient.h"
#include "MermaidTestPages.h"
#include "MermaidTestWait.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Shown by the stand-in page as it is: a 90-point block whose diagram is a red box.
const auto mermaidBlockTestRedBox = QStringLiteral(
    "<div class='wrap' style='height:90px'><div id='diagram'><svg xmlns='http://www.w3.org/2000/svg' "
    "width='100' height='40'><rect width='100' height='40' fill='red'/></svg></div></div>");

class MermaidBlockTestCard : public QWidget
{
public:
    int presses = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void wheelEvent(QWheelEvent *) override { ++wheels; }
};

} // namespace

TEST(MermaidBlockViewTest, AcceptsOnlyPositiveHeightsCutsTallOnesAndIgnoresHalfPointChanges)
{
    MermaidBlockView block(QStringLiteral("graph TD"), 260, nullptr);
    const struct { double reported; double expected; } cases[] = {
        {0, 260}, {-1, 260}, {30000, 20000}, {300.0, 300}, {300.4, 300}, {300.6, 300.6},
    };
    for (const auto &c : cases) {
        block.applyReportedHeight(c.reported);
        EXPECT_DOUBLE_EQ(block.renderedHeight(), c.expected) << c.reported;
    }
    EXPECT_EQ(block.height(), 301);
}

// A shown block gets its page's picture at its own width, and a new one when its width
// changes, drawing the one it has meanwhile; the page's reported height sizes it.
TEST(MermaidBlockViewTest, ShowsThePicturesOfItsWidthAndThePagesHeight)
{
    MermaidTestPages pages;
    QWidget card;
    card.resize(400, 400);
    auto *block = new MermaidBlockView(mermaidBlockTestRedBox, 260, &card);
    auto *reported = new MermaidBlockView(QStringLiteral("post:graph TD"), 260, &card);
    block->setGeometry(20, 20, 360, 260);
    reported->move(20, 300);
    reported->resize(360, reported->height());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));

    ASSERT_TRUE(mermaidTestWaitFor([&] { return block->hasPicture(); }, mermaidTestRenderLimit));
    EXPECT_EQ(block->grab().toImage().pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(block->renderedHeight(), 260) << "the stand-in page reports no height";
    ASSERT_TRUE(mermaidTestWaitFor([&] { return reported->renderedHeight() == 123; }, mermaidTestRenderLimit));
    EXPECT_EQ(reported->height(), 123);

    block->resize(200, block->height());
    EXPECT_TRUE(block->hasPicture()) << "the picture for the old width stays meanwhile";
    ASSERT_TRUE(mermaidTestWaitFor(
        [&] { return block->grab().toImage().pixelColor(20, 20) == QColor(Qt::red) && block->hasPicture(); }, mermaidTestRenderLimit));
}

// With no renderer to draw it, the block shows the diagram's source rather than a blank.
TEST(MermaidBlockViewTest, WithoutARendererTheBlockShowsTheDiagramsSource)
{
    MermaidRendererClient &client = MermaidRendererClient::shared();
    client.setProgram(QStringLiteral("/nonexistent/ZaveloDiagramRenderer"));
    MermaidBlockView block(QStringLiteral("graph TD; 无法渲染"), 260, nullptr);
    block.resize(300, block.height());
    block.show();
    EXPECT_TRUE(mermaidTestWaitFor([&] { return block.showsSource(); }, 20000));
    EXPECT_FALSE(block.hasPicture());
    client.setProgram(QStringLiteral(ZAVELO_DIAGRAM_RENDERER));
}

TEST(MermaidBlockViewTest, ClicksAndWheelEventsReachTheCardBeneath)
{
    MermaidTestPages pages;
    MermaidBlockTestCard card;
    card.resize(400, 400);
    auto *block = new MermaidBlockView(mermaidBlockTestRedBox, 260, &card);
    block->setGeometry(20, 20, 360, 260);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    ASSERT_TRUE(mermaidTestWaitFor([&] { return block->hasPicture(); }, mermaidTestRenderLimit));
    const QPoint overDiagram(60, 40);

    QTest::mouseClick(card.windowHandle(), Qt::LeftButton, {}, overDiagram);
    // Sent to the window, which routes it to the widget under the point as a real wheel would.
    QWheelEvent wheel(QPointF(overDiagram), QPointF(card.mapToGlobal(overDiagram)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(card.windowHandle(), &wheel);

    EXPECT_EQ(card.presses, 1);
    EXPECT_EQ(card.wheels, 1);
}
