#pragma once

#include <QRect>
#include <QSize>

// Where a popover opens at its anchor: centred under the anchor, or over it when the window
// has no room below, and moved along (over the anchor only when neither side has room) so
// that it stays inside the window. Rectangles share one coordinate system (global).
namespace PopoverPlacement {

inline constexpr int anchorGap = 6;

QRect place(const QSize &size, const QRect &anchor, const QRect &window, int gap = anchorGap);

} // namespace PopoverPlacement
