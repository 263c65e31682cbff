/*
 * Draws each bundled symbol in one colour and inspects the pixels, so a missing file, an empty
 * drawing or a stray colour shows up under the symbol's name.
 */
#include "DesignSystem/DSIcons.h"

#include <QImage>
#include <gtest/gtest.h>

// The symbols the Markdown views draw are bundled and tint to one colour.
TEST(MarkdownSymbols, EverySymbolIsBundledAndDrawsInTheGivenColour)
{
    for (const char *name : {"checkmark.square.fill", "square", "info.circle", "lightbulb", "sparkles",
                             "exclamationmark.triangle", "xmark.octagon", "doc.on.doc", "checkmark", "plus.circle"}) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(DS::Icons::exists(symbol)) << name;
        const QImage image = DS::Icons::tinted(symbol, QSize(24, 24), QColor("#4F7C67"), 2.0).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only opaque pixels are compared, since the blended colour of soft edges may be
                // rounded.
                if (pixel.alpha() == 255) {
                    ++inked;
                    EXPECT_EQ(pixel.name(), QStringLiteral("#4f7c67")) << name;
                }
            }
        // Without a minimum, a blank image would pass, as no pixel would have been compared.
        EXPECT_GT(inked, 40) << name;
    }
}
