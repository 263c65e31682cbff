#pragma once

#include <QEasingCurve>
#include <chrono>

namespace DS {

// One animation of the design: how long it runs and along which curve.
struct Animation {
    std::chrono::milliseconds duration{0};
    QEasingCurve curve;

    static Animation easeInOut(std::chrono::milliseconds duration);
    static Animation easeOut(std::chrono::milliseconds duration);
    // A spring settling in about `response` seconds; the curve overshoots by as much as a
    // spring with that damping fraction would (none at 1, about 10 % at 0.6).
    static Animation spring(double response, double dampingFraction);
};

// The four shared animations.
namespace Anims {
const Animation &hover();       // ease-in-out, 0.2 s
const Animation &expand();      // ease-in-out, 0.15 s
const Animation &sendPop();     // spring, response 0.25 s, damping 0.6
const Animation &contentFade(); // ease-in-out, 0.25 s
// What a change animates with where no animation of the design is named: ease-in-out, 0.35 s.
const Animation &standard();
} // namespace Anims

} // namespace DS
