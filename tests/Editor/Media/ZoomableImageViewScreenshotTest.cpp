/*
 * Shows the image viewer in a real window and checks its canvas picture, its control rectangles
 * and its tooltips, once with a picture that loads and once with one that does not. Each test
 * gives the viewer a manual scheduler and a decoder that ignores the path and answers with a ready
 * future, so the outcome is scripted. Order matters: the decoder is set before the window is
 * shown, and the model and canvas are read only after the window is exposed and pending events
 * have run.
 */
#include "DesignSystem/DS.h"
#include "Editor/Media/ZoomableImageCanvas.h"
#include "Editor/Media/ZoomableImageModel.h"
#include "Editor/Media/ZoomableImageView.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A picture with a grid and a circle, so that zoom and position show.
QImage pattern()
{
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor("#7FB3D5"));
    sky.setColorAt(1, QColor("#F5CBA7"));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(QColor(255, 255, 255, 140), 2));
    // Lines stand every 40 pixels from 0, so the last vertical one is at x = 600 and the last
    // horizontal one at y = 440; the far edges have none.
    for (int x = 0; x < 640; x += 40)
        painter.drawLine(x, 0, x, 480);
    for (int y = 0; y < 480; y += 40)
        painter.drawLine(0, y, 640, y);
    painter.setBrush(QColor("#C0392B"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(320, 240), 60, 60);
    return image;
}

// With ZAVELO_MEDIA_SCREENSHOTS set to a folder, saves "media-viewer-300-<theme>.png" there.
TEST(ZoomableImageViewScreenshot, TheViewerAtThreeHundredPercentInBothThemes)
{
    for (DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        // Declared before the viewer, so the scheduler it was given outlives it.
        ManualScheduler clock;
        ImagePreviewItem item;
        item.filePaths = {QStringLiteral("/photos/a.jpg"), QStringLiteral("/photos/b.jpg"),
                          QStringLiteral("/photos/c.jpg")};
        // The middle of three files, which leaves a neighbour on either side; the check of the
        // next button below needs one.
        item.startIndex = 1;
        ZoomableImageView viewer(item, nullptr, clock.scheduler());
        viewer.model().setDecoder([](const QString &, int) { return QtFuture::makeReadyFuture(pattern()); });
        viewer.resize(820, 620);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        QCoreApplication::processEvents();
        ASSERT_FALSE(viewer.model().currentImage().isNull());
        viewer.model().zoomTo(3.0, QPointF(480, 260));
        EXPECT_EQ(viewer.model().zoomLabelText(), QStringLiteral("300%"));

        const QImage shot = viewer.canvas()->grab().toImage();
        // grab() measures in device pixels, so this equality holds at a device pixel ratio of 1.
        EXPECT_EQ(shot.size(), QSize(820, 620));
        // The close button sits in the top right corner, the counter at the top left.
        EXPECT_TRUE(viewer.canvas()->controlRect(ZoomableImageCanvas::Control::close).right() < 820);
        EXPECT_EQ(viewer.canvas()->controlAt(viewer.canvas()->controlRect(ZoomableImageCanvas::Control::next).center()),
                  ZoomableImageCanvas::Control::next);
        const QString folder = qEnvironmentVariable("ZAVELO_MEDIA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(shot.save(QDir(folder).filePath(
                QStringLiteral("media-viewer-300-%1.png").arg(theme == DS::Theme::morning ? "morning" : "ink"))));
        }
    }
    // The stored theme outlasts the loop, and the test below sets none although its picture is
    // named for morning.
    DS::Theme::store(DS::Theme::morning);
}

// A file that cannot be decoded: the failure panel with the name and the reveal button, and
// the shortcut hints as the platform spells them. Saved as "media-viewer-failed-morning.png".
TEST(ZoomableImageViewScreenshot, AnUnreadableImageShowsTheFailurePanel)
{
    ManualScheduler clock;
    ImagePreviewItem item;
    item.filePaths = {QStringLiteral("/photos/IMG_2041.HEIC")};
    ZoomableImageView viewer(item, nullptr, clock.scheduler());
    // A null image is how this decoder reports failure: the future itself succeeds, so loading
    // still finishes.
    viewer.model().setDecoder([](const QString &, int) { return QtFuture::makeReadyFuture(QImage()); });
    viewer.resize(820, 620);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QCoreApplication::processEvents();
    ZoomableImageCanvas *canvas = viewer.canvas();
    ASSERT_TRUE(viewer.model().didFinishLoading());
    EXPECT_FALSE(canvas->controlRect(ZoomableImageCanvas::Control::reveal).isEmpty());
    // With a single file there is nothing to go on to, and a control that is not offered has an
    // empty rectangle.
    EXPECT_TRUE(canvas->controlRect(ZoomableImageCanvas::Control::next).isEmpty());
    EXPECT_EQ(canvas->toolTipOf(ZoomableImageCanvas::Control::copy), QStringLiteral("复制图片 (Ctrl+C)"));
    EXPECT_EQ(canvas->toolTipOf(ZoomableImageCanvas::Control::close), QStringLiteral("关闭 (Esc)"));
    const QString folder = qEnvironmentVariable("ZAVELO_MEDIA_SCREENSHOTS");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(
            canvas->grab().toImage().save(QDir(folder).filePath(QStringLiteral("media-viewer-failed-morning.png"))));
    }
}

} // namespace
