/*
 * Renders the title bar's buttons into images and compares pixels to pin how they react to the
 * search palette and to the pointer. A posted notification plays the part of the palette opening
 * or closing, and a manual clock moves animations on without real waiting. Later pictures are
 * compared with ones taken in a known state, so the order of announcing, grabbing and moving the
 * pointer matters.
 */
#include "Window/TitlebarLeadingControls.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "support/ManualAnimationClock.h"
#include "support/PointerEvents.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The title-bar buttons draw their symbols only. The open palette turns the search symbol to
// the accent colour and puts nothing behind it; the pointer over a button fills nothing.
TEST(TitlebarLeadingControls, TheOpenPaletteTurnsOnlyTheSearchSymbolToTheAccent)
{
    // Stored first, so that the controls are drawn and the accent is read under the same theme.
    DS::Theme::store(DS::Theme::morning);
    ManualAnimationClock clock;
    const QColor titleBarColor(0xf4, 0xf1, 0xea);
    QWidget titleBar;
    titleBar.setAutoFillBackground(true);
    QPalette palette = titleBar.palette();
    palette.setColor(QPalette::Window, titleBarColor);
    titleBar.setPalette(palette);
    auto *controls = new TitlebarLeadingControls(&titleBar);
    controls->setFixedHeight(22);
    titleBar.resize(controls->sizeHint().width(), 22);
    titleBar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&titleBar));

    // Grabs from the title bar, not from the button, so that the bar's own background is part of
    // the image.
    const auto picture = [&](DSButton *button) {
        return titleBar.grab(QRect(button->mapTo(&titleBar, QPoint()), button->size()))
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Where the title bar shows through: a fill behind the symbol covers more of it.
    const auto drawnOver = [&](const QImage &image) {
        QList<QPoint> points;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != titleBarColor)
                    points.append(QPoint(x, y));
        return points;
    };
    // Counts exact matches only: edge pixels blended with the background differ from the colour,
    // so the test asks for more than zero, not for a fixed number.
    const auto countOf = [](const QImage &image, const QColor &color) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == color;
        return count;
    };
    const auto announce = [](bool visible) {
        NotificationCenter::shared().post(NotificationNames::spotlightVisibilityChanged, {},
                                          QVariantMap{{QStringLiteral("visible"), visible}});
        // Lets queued work and repaints finish before the next picture.
        QCoreApplication::processEvents();
    };
    DSButton *search = controls->searchButton();
    const QColor accent = DS::Colors::accent();
    const QImage closed = picture(search);
    ASSERT_FALSE(drawnOver(closed).isEmpty()) << "the symbol shows";
    EXPECT_EQ(countOf(closed, accent), 0);

    announce(true);
    ASSERT_TRUE(controls->isSpotlightVisible());
    const QImage open = picture(search);
    // Compares positions, not colours: the recoloured symbol has to cover the same pixels as
    // before, while a fill would add points.
    EXPECT_EQ(drawnOver(open), drawnOver(closed)) << "nothing is drawn behind the symbol";
    EXPECT_GT(countOf(open, accent), 0) << "the symbol is drawn in the accent colour";

    // The pointer over either button, the palette open or not.
    for (const bool paletteOpen : {true, false}) {
        announce(paletteOpen);
        for (DSButton *button : {controls->sidebarButton(), search}) {
            const QImage before = picture(button);
            PointerEvents::enter(button, button->rect().center());
            // A hover fill that fades in would be missed in a picture taken right after the
            // pointer enters.
            clock.advance(400ms);
            EXPECT_EQ(picture(button), before)
                << "palette open: " << paletteOpen << ", " << qPrintable(button->toolTip());
            PointerEvents::leave(button);
            // Gives the way out its time too, so that no fading remains in the next button's first
            // picture.
            clock.advance(400ms);
        }
    }
    EXPECT_EQ(picture(search), closed);
}

} // namespace
