#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a popup that places itself (a popover, a panel popping up at a button) stands: wholly
// on its anchor's screen, in the screen's available geometry. It opens on its side of the
// anchor when it fits there, else on the opposite side, else on the side with more room, its
// length cut to that room, and its content scrolls (DSPopupBody). Only when neither side has
// any useful room does it cover its anchor. Along the anchor it lines up as asked and slides
// to stay on the screen. Every such popup is shown through `show`, which keeps it placed as
// its size changes while it stays open; menus place themselves (QMenu::popup).
class DSPopupPlacement {
public:
    // The side of its anchor a popup opens on first; the opposite side comes second.
    enum class Side { below, right };
    // How it lines up along that side: by its first edge (left, or top beside the anchor),
    // its centre, or its last edge with the anchor's.
    enum class Alignment { start, centre, end };

    struct Request {
        Side side = Side::below;
        Alignment alignment = Alignment::centre;
        int gap = 4;
        // Also kept inside the window its anchor belongs to.
        bool withinWindow = false;
    };

    // A side with less room than this (or than the popup, if smaller) is not used: the popup
    // covers its anchor rather than shrink to a sliver.
    static constexpr int leastUsefulRoom = 96;

    // The popup's frame for a popup that would be `wanted` in size, at `anchor`, inside
    // `available`; all three in one coordinate system (the screen's). An empty `available`
    // (no screen known) places it below or beside the anchor as asked, without limits.
    static QRect frame(const QSize &wanted, const QRect &anchor, const QRect &available, const Request &request);

    // Places `popup`, a window of its own, at `anchor` and shows it. Until it is shown at
    // another anchor it stays placed there as its content changes size.
    static void show(QWidget &popup, QWidget &anchor, const Request &request);
    // Places a shown popup again at its anchor, for a change of its size made just now.
    static void refit(QWidget &popup);
};
