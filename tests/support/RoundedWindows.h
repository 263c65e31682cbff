#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

// The one check of a rounded window of its own (a popover). On a desktop without a compositor
// a pixel a window leaves see-through shows black, so the window system must show none of its
// corners (it shows the pixels inside the window's mask, all of them when it has none) and
// every pixel it shows must be painted opaque by the window itself.
namespace RoundedWindows {

inline bool isShown(const QWidget &window, QPoint pixel)
{
    return window.mask().isEmpty() || window.mask().contains(pixel);
}

// Draws `window` at `at` as the window system shows it: only what lies inside its mask.
inline void drawAsShown(QPainter &painter, QPoint at, QWidget &window)
{
    painter.save();
    if (!window.mask().isEmpty())
        painter.setClipRegion(window.mask().translated(at));
    painter.drawPixmap(at, window.grab());
    painter.restore();
}

inline void check(QWidget &window, const std::string &what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(window.isWindow());
    const int right = window.width() - 1;
    const int bottom = window.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_FALSE(isShown(window, corner)) << "a corner shows at " << corner.x() << "," << corner.y();
    for (const QPoint edge :
         {QPoint(right / 2, 0), QPoint(right / 2, bottom), QPoint(0, bottom / 2), QPoint(right, bottom / 2)})
        EXPECT_TRUE(isShown(window, edge)) << "an edge is cut at " << edge.x() << "," << edge.y();

    const QImage picture = window.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    int seeThrough = 0;
    for (int y = 0; y < window.height(); ++y) {
        for (int x = 0; x < window.width(); ++x) {
            if (isShown(window, QPoint(x, y)) && picture.pixelColor(int(x * ratio), int(y * ratio)).alpha() < 255)
                ++seeThrough;
        }
    }
    EXPECT_EQ(seeThrough, 0) << "pixels shown see-through, black without a compositor";
}

} // namespace RoundedWindows
