/*
 * Checks the fading of the update dot on a clock the test moves by hand, so the opacity can be
 * compared at exact moments.
 */
#include "Window/SettingsToolbarButton.h"
#include "DesignSystem/DSAnimation.h"
#include "support/ManualAnimationClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(SettingsToolbarButton, TheUpdateDotFadesInAndOutWithTheStandardAnimation)
{
    ManualAnimationClock clock;
    SettingsToolbarButton button;
    button.show();
    // The curve's value halfway through: the two steps of 175 ms below make up the whole fade.
    const qreal half = DS::Anims::standard().curve.valueForProgress(0.5);

    button.setUpdateAvailable(true);
    EXPECT_TRUE(button.showsUpdateBadge());
    EXPECT_EQ(button.badgeOpacity(), 0.0);
    clock.advance(175ms);
    EXPECT_NEAR(button.badgeOpacity(), half, 1e-9);
    clock.advance(175ms);
    EXPECT_EQ(button.badgeOpacity(), 1.0);
    EXPECT_FALSE(clock.isAnimating());

    button.setUpdateAvailable(false);
    EXPECT_FALSE(button.showsUpdateBadge());
    clock.advance(175ms);
    // Fading out follows the same curve downwards: if half were 0.8, the opacity here would be
    // 0.2.
    EXPECT_NEAR(button.badgeOpacity(), 1 - half, 1e-9);
    button.hide();
    EXPECT_EQ(button.badgeOpacity(), 0.0) << "hidden, it lands at once";
    EXPECT_FALSE(clock.isAnimating());
    EXPECT_EQ(ManualAnimationClock::timersUnder(&button), 0);
}

} // namespace
