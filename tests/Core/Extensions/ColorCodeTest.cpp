/*
 * Checks two readers of hex colour text side by side: each case gives one text and the colour, or
 * refusal, expected of the lenient and of the strict reader. A second test checks the channel
 * values of a colour that both accept.
 */
#include "Core/Extensions/ColorCode.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char *text;
    // Empty where the reader must refuse the text.
    std::optional<QRgb> lenient;
    std::optional<QRgb> strict;
};

std::optional<QRgb> rgbOf(const std::optional<QColor> &color)
{
    if (!color)
        return std::nullopt;
    return color->rgba();
}
} // namespace

TEST(ColorCode, TheTwoReadersFollowTheirOwnRules)
{
    const QRgb orange = qRgb(0xFF, 0x88, 0x00);
    // qRgb() sets alpha to 255, so a matching colour is also an opaque one. Lenient results are
    // right-aligned: 12zz34 stops after 12, and 0x12 lands in the blue channel. -00001 is -1,
    // whose low 24 bits are FFFFFF.
    const Case cases[] = {
        {"#FF8800", orange, orange},
        {"#ff8800", orange, orange},
        {"FF8800", orange, orange},
        {"  #FF8800 \n", orange, orange},
        {"##FF8800!", orange, std::nullopt},
        {"(FF8800)", orange, std::nullopt},
        {"#F80", std::nullopt, std::nullopt},
        {"#FF8800CC", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"#", std::nullopt, std::nullopt},
        // The forgiving reader takes the digits before the first other character.
        {"12zz34", qRgb(0, 0, 0x12), std::nullopt},
        {"zz1234", std::nullopt, std::nullopt},
        {"0x12AB", qRgb(0, 0x12, 0xAB), std::nullopt},
        // The exact reader takes a sign; a negative number gives its two's-complement bits.
        {"-00001", std::nullopt, qRgb(0xFF, 0xFF, 0xFF)},
        {"+00A0B", std::nullopt, qRgb(0, 0x0A, 0x0B)},
        {"#FF 800", qRgb(0, 0, 0xFF), std::nullopt},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(rgbOf(ColorCode::fromHexLenient(text)), c.lenient) << c.text;
        EXPECT_EQ(rgbOf(ColorCode::fromHexStrict(text)), c.strict) << c.text;
    }
}

TEST(ColorCode, ChannelsAreFractionsOf255AndOpaque)
{
    for (const auto &color : {ColorCode::fromHexLenient(QStringLiteral("#FF8800")),
                              ColorCode::fromHexStrict(QStringLiteral("#FF8800"))}) {
        ASSERT_TRUE(color.has_value());
        EXPECT_DOUBLE_EQ(color->redF(), 1.0);
        // 0x88 is 136; the tolerance allows for rounding in the channel's floating-point value.
        EXPECT_NEAR(color->greenF(), 136.0 / 255.0, 1e-6);
        EXPECT_DOUBLE_EQ(color->blueF(), 0.0);
        EXPECT_DOUBLE_EQ(color->alphaF(), 1.0);
        EXPECT_EQ(*color, color->toRgb()); // an sRGB colour, not another colour model
    }
}
