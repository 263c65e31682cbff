#pragma once

#include <algorithm>
#include <cmath>

// Sizes of font-size spans. Bodies that come from imports or the chat bridge may carry any
// number ("0px", "999999px"); drawing holds every size in this range so that a body can
// never vanish or stall the layout, and the editors write sizes within it.
namespace MarkdownFontSize {

inline constexpr double minimumPoints = 8;
inline constexpr double maximumPoints = 72;
// What a size that is no number at all becomes.
inline constexpr double fallbackPoints = 14;

inline double clamped(double points)
{
    if (std::isnan(points))
        return fallbackPoints;
    return std::clamp(points, minimumPoints, maximumPoints);
}

} // namespace MarkdownFontSize
