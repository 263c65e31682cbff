/*
 * Turns a duration, or a spring's response and damping, into a duration with an easing curve. Each
 * accessor under Anims builds its value on the first call and returns a reference to that same
 * static afterwards.
 */
#include "DesignSystem/DSAnimation.h"

#include <cmath>
#include <numbers>

namespace DS {

using namespace std::chrono_literals;

Animation Animation::easeInOut(std::chrono::milliseconds duration)
{
    return Animation{duration, QEasingCurve(QEasingCurve::InOutQuad)};
}

Animation Animation::easeOut(std::chrono::milliseconds duration)
{
    return Animation{duration, QEasingCurve(QEasingCurve::OutQuad)};
}

Animation Animation::spring(double response, double dampingFraction)
{
    const auto duration = std::chrono::milliseconds(std::lround(response * 1000));
    // At a damping of 1 the square root below would be a zero divisor, and above 1 it has no real
    // value, so such springs take a curve without overshoot.
    if (dampingFraction >= 1.0)
        return Animation{duration, QEasingCurve(QEasingCurve::OutCubic)};
    // Peak overshoot of a damped spring, and the back-easing overshoot parameter that gives
    // about the same (1.70158 overshoots by 10 %).
    const double overshoot =
        std::exp(-dampingFraction * std::numbers::pi / std::sqrt(1.0 - dampingFraction * dampingFraction));
    // For damping 0.6 the overshoot is exp(-0.6 * pi / 0.8), about 0.095, so the parameter becomes
    // about 1.61.
    QEasingCurve curve(QEasingCurve::OutBack);
    curve.setOvershoot(1.70158 * overshoot / 0.1);
    return Animation{duration, curve};
}

namespace Anims {

const Animation &hover()
{
    static const Animation animation = Animation::easeInOut(200ms);
    return animation;
}

const Animation &expand()
{
    static const Animation animation = Animation::easeInOut(150ms);
    return animation;
}

const Animation &sendPop()
{
    static const Animation animation = Animation::spring(0.25, 0.6);
    return animation;
}

const Animation &contentFade()
{
    static const Animation animation = Animation::easeInOut(250ms);
    return animation;
}

const Animation &standard()
{
    static const Animation animation = Animation::easeInOut(350ms);
    return animation;
}

} // namespace Anims
} // namespace DS
