/*
 * Builds a fresh window for each test, with a shadow layer that follows one floating widget, then
 * probes it in two ways. One test compares grey levels in a grab of the window, the other sends a
 * real click through the window.
 */
#include "DesignSystem/DSShadowLayer.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A white window with a button under a floating holder of one 28 × 28 button, its shadow on
// a layer between the two, as the feed's jump buttons lie over the feed.
class DSShadowLayerTest : public ::testing::Test {
protected:
    DSShadowLayerTest()
    {
        window.resize(200, 200);
        window.setStyleSheet(QStringLiteral("background: white"));
        below = new QPushButton(&window);
        below->setGeometry(window.rect());
        below->setFlat(true);
        holder = new QWidget(&window);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(4, 4, 4, 4);
        floating = new QWidget(holder);
        floating->setFixedSize(28, 28);
        floating->setAutoFillBackground(true);
        column->addWidget(floating);
        holder->setGeometry(80, 80, 36, 36);
        layer = new DSShadowLayer(DS::ShadowStyle{QColor(0, 0, 0, 80), 10, 5}, 14, &window);
        layer->follow({floating});
        layer->place(holder);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Renders the window and its children anew on each call, so a change such as hiding a widget
    // shows in the next reading; 255 is white and lower is darker.
    int greyAt(const QPoint &point) { return qGray(window.grab().toImage().pixel(point)); }

    QWidget window;
    QPushButton *below;
    QWidget *holder;
    QWidget *floating;
    DSShadowLayer *layer;
};

TEST_F(DSShadowLayerTest, ShadesBelowTheFollowedWidgetOnlyWhileItShows)
{
    // The floating widget covers y 84 to 111 and its holder ends at 115, so y 116 is clear of both
    // and only the shadow can darken it.
    const QPoint underEdge(98, 80 + 4 + 28 + 4); // just below the floating widget
    const QPoint farAway(20, 20);
    EXPECT_LT(greyAt(underEdge), greyAt(farAway));

    floating->hide();
    EXPECT_EQ(greyAt(underEdge), greyAt(farAway));
}

TEST_F(DSShadowLayerTest, ClicksOnTheShadowReachTheWidgetBelow)
{
    // Without this the click could miss the layer and the test would pass without proving
    // anything.
    ASSERT_TRUE(layer->geometry().contains(QPoint(98, 120)));
    QSignalSpy clicked(below, &QPushButton::clicked);
    // Sent to the window rather than to a widget, so that Qt itself picks the receiver under the
    // point.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(98, 120));
    EXPECT_EQ(clicked.size(), 1);
}

} // namespace
