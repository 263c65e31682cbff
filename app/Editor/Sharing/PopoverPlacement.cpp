#include "Editor/Sharing/PopoverPlacement.h"

#include <algorithm>

namespace PopoverPlacement {

QRect place(const QSize &size, const QRect &anchor, const QRect &window, int gap)
{
    // The last position at which the popover still ends inside the window, or the window's
    // start when it is larger than the window.
    const auto within = [](int position, int start, int length, int room) {
        return std::clamp(position, start, std::max(start, start + room - length));
    };
    const int x = within(anchor.center().x() - size.width() / 2, window.left(), size.width(), window.width());
    const int below = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    int y = below;
    if (below + size.height() > window.bottom() + 1)
        y = above >= window.top() ? above : within(below, window.top(), size.height(), window.height());
    return QRect(QPoint(x, y), size);
}

} // namespace PopoverPlacement
