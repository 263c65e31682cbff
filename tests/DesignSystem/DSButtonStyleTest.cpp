/*
 * Checks the values that button styles and the card shadow modifier compute for given states,
 * without drawing anything. The styles map a state to an appearance, which the tests compare with
 * colours taken from the current theme. The fixture holds the ink theme for the length of a test,
 * so expected and actual colours come from the same palette.
 */
#include "DesignSystem/CardShadowModifier.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSSidebarRowButtonStyle.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "StoredTheme.h"

#include <gtest/gtest.h>

namespace {

using DS::Colors::withOpacity;

// Writes a colour as hex and whole percent of alpha, which hides the rounding of stored alpha:
// 0.12 kept as 31 of 255 is 0.1216 and still reads @12. Qt::transparent reads #000000@0, so the
// hue counts even at zero alpha.
QString describe(const QColor &color)
{
    return QStringLiteral("%1@%2").arg(color.name(QColor::HexRgb).toUpper()).arg(qRound(color.alphaF() * 100));
}

class DSButtonStyleTest : public ::testing::Test {
protected:
    StoredTheme theme{DS::Theme::ink};
};

TEST_F(DSButtonStyleTest, ToolbarBackgroundTakesTheFirstRuleThatHolds)
{
    const QColor accent = DS::Colors::accent();
    // States list enabled, pressed, hovered. The rows fix the precedence of the background:
    // disabled beats everything, then pressed (0.18), active (0.16) and hovered (0.12). The last
    // row has active, pressed and hovered set and still expects the disabled look. The foreground
    // of an enabled button depends on active alone.
    const struct {
        bool active;
        DS::ButtonState state;
        QColor background;
        qreal opacity;
        QColor foreground;
    } cases[] = {
        {false, {true, false, false}, Qt::transparent, 1.0, DS::Colors::secondaryText()},
        {false, {true, false, true}, withOpacity(accent, 0.12), 1.0, DS::Colors::secondaryText()},
        {true, {true, false, true}, withOpacity(accent, 0.16), 1.0, accent},
        {true, {true, true, true}, withOpacity(accent, 0.18), 1.0, accent},
        {false, {true, true, false}, withOpacity(accent, 0.18), 1.0, DS::Colors::secondaryText()},
        {true, {false, true, true}, withOpacity(DS::Colors::elevatedBackground(), 0.32), 0.48,
         withOpacity(DS::Colors::tertiaryText(), 0.45)},
    };
    for (const auto &c : cases) {
        const DS::ButtonAppearance look = DSToolbarButtonStyle(c.active).appearance(c.state);
        const std::string label = "active " + std::to_string(c.active) + " enabled " + std::to_string(c.state.enabled) +
                                  " pressed " + std::to_string(c.state.pressed) + " hovered " +
                                  std::to_string(c.state.hovered);
        EXPECT_EQ(describe(look.background), describe(c.background)) << label;
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity) << label;
        // Must stop the test here, since reading an empty optional below would be undefined.
        ASSERT_TRUE(look.foreground.has_value());
        EXPECT_EQ(describe(*look.foreground), describe(c.foreground)) << label;
        EXPECT_EQ(look.minimumSize, QSizeF(24, 24));
    }
}

TEST_F(DSButtonStyleTest, HoverRulesOfTheStyles)
{
    // A disabled toolbar button never shows hover; sidebar rows ignore the enabled flag.
    EXPECT_FALSE(DSToolbarButtonStyle().hoverState(true, false));
    EXPECT_TRUE(DSToolbarButtonStyle().hoverState(true, true));
    EXPECT_TRUE(DSSidebarRowButtonStyle().hoverState(true, false));
    // Both flags are on, and the primary style still reports no hover.
    EXPECT_FALSE(DSPrimaryButtonStyle().hoverState(true, true));
}

TEST_F(DSButtonStyleTest, PrimaryAndSidebarRowLooks)
{
    const QColor accent = DS::Colors::accent();
    DSPrimaryButtonStyle primary;
    // Disabling fades the background colour's own alpha, while a press lowers the opacity of the
    // whole look and is checked on the next line.
    EXPECT_EQ(describe(primary.appearance({false, false, false}).background), describe(withOpacity(accent, 0.5)));
    EXPECT_DOUBLE_EQ(primary.appearance({true, true, false}).opacity, 0.85);
    EXPECT_DOUBLE_EQ(primary.appearance({true, false, false}).opacity, 1.0);
    EXPECT_EQ(describe(primary.appearance({true, false, false}).background), describe(accent));

    DSSidebarRowButtonStyle row;
    // Pressed and hovered together give the pressed tint in accent; hover alone gives the fainter
    // tint of the text colour.
    EXPECT_EQ(describe(row.appearance({true, true, true}).background), describe(withOpacity(accent, 0.14)));
    EXPECT_EQ(describe(row.appearance({true, false, true}).background),
              describe(withOpacity(DS::Colors::primaryText(), 0.06)));
    // Only alpha is compared, so the resting row may use any hue as long as it is invisible.
    EXPECT_EQ(row.appearance({true, false, false}).background.alpha(), 0);
    // Unlike the toolbar style, the row style sets no text colour in this state.
    EXPECT_FALSE(row.appearance({true, false, false}).foreground.has_value());
}

TEST_F(DSButtonStyleTest, HoveredCardIsLiftedAndOutlinedInAccent)
{
    const CardShadowModifier hovered(true);
    EXPECT_EQ(hovered.shadow(), DS::Shadow::cardHover());
    EXPECT_EQ(describe(hovered.outlineColor()), describe(withOpacity(DS::Colors::accent(), 0.18)));
    EXPECT_DOUBLE_EQ(hovered.outlineWidth(), 1.0);
    // A card 250 wide grows to 252.
    EXPECT_DOUBLE_EQ(hovered.scale(), 1.008);
    // Negative is upwards, as y grows downwards in Qt.
    EXPECT_DOUBLE_EQ(hovered.yOffset(), -2.0);

    const CardShadowModifier quiet(false);
    EXPECT_EQ(quiet.shadow(), DS::Shadow::card());
    EXPECT_EQ(describe(quiet.outlineColor()), describe(withOpacity(DS::Colors::border(), 0.75)));
    EXPECT_DOUBLE_EQ(quiet.outlineWidth(), 0.6);
    EXPECT_DOUBLE_EQ(quiet.scale(), 1.0);
    EXPECT_DOUBLE_EQ(quiet.yOffset(), 0.0);
}

} // namespace
