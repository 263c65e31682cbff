#include "DesignSystem/DSPopupPlacement.h"

#include "DesignSystem/DSPopupBody.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// A stretch of one axis: where it starts and how long it is.
struct Span {
    int start;
    int length;
    int end() const { return start + length; }
};

Span spanOf(const QRect &rect, Qt::Orientation axis)
{
    return axis == Qt::Vertical ? Span{rect.top(), rect.height()} : Span{rect.left(), rect.width()};
}

int lengthOf(const QSize &size, Qt::Orientation axis)
{
    return axis == Qt::Vertical ? size.height() : size.width();
}

// `wanted` long, starting as near `start` as `available` lets it, and no longer than that.
Span slidInto(int wanted, int start, Span available)
{
    const int length = std::min(wanted, available.length);
    return {std::clamp(start, available.start, available.end() - length), length};
}

// Away from the anchor: after it when it fits, else before it, else on the side with more
// room cut to that room, else over the anchor.
Span awayFrom(Span anchor, int wanted, Span available, int gap)
{
    const int afterStart = std::max(anchor.end() + gap, available.start);
    const int roomAfter = available.end() - afterStart;
    const int beforeEnd = std::min(anchor.start - gap, available.end());
    const int roomBefore = beforeEnd - available.start;
    if (wanted <= roomAfter)
        return {afterStart, wanted};
    if (wanted <= roomBefore)
        return {beforeEnd - wanted, wanted};
    const int useful = std::min(wanted, DSPopupPlacement::leastUsefulRoom);
    if (roomAfter >= roomBefore && roomAfter >= useful)
        return {afterStart, roomAfter};
    if (roomBefore >= useful)
        return {available.start, roomBefore};
    return slidInto(wanted, afterStart, available);
}

// Along the anchor, lined up as asked.
int linedUp(Span anchor, int wanted, DSPopupPlacement::Alignment alignment)
{
    switch (alignment) {
    case DSPopupPlacement::Alignment::start: return anchor.start;
    case DSPopupPlacement::Alignment::centre: return anchor.start + (anchor.length - wanted) / 2;
    case DSPopupPlacement::Alignment::end: return anchor.end() - wanted;
    }
    return anchor.start;
}

QRect rectOf(Span away, Span along, Qt::Orientation awayAxis)
{
    return awayAxis == Qt::Vertical ? QRect(along.start, away.start, along.length, away.length)
                                    : QRect(away.start, along.start, away.length, along.length);
}

// What a shown popup is placed at; it places the popup again whenever the popup's content
// asks for another size, which no layout gives a window of its own.
class PlacementKeeper : public QObject {
public:
    explicit PlacementKeeper(QWidget &popup) : QObject(&popup) { popup.installEventFilter(this); }

    void aim(QWidget &anchor, const DSPopupPlacement::Request &request)
    {
        m_anchor = &anchor;
        m_request = request;
    }

    void place(QWidget &popup) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            auto &popup = static_cast<QWidget &>(*watched);
            if (popup.isWindow() && popup.isVisible())
                place(popup);
        }
        return false;
    }

private:
    QPointer<QWidget> m_anchor;
    DSPopupPlacement::Request m_request;
};

PlacementKeeper *keeperOf(const QWidget &popup)
{
    for (QObject *child : popup.children()) {
        if (auto *keeper = dynamic_cast<PlacementKeeper *>(child))
            return keeper;
    }
    return nullptr;
}

// The size the popup asks for, as adjustSize() would give it: its width within its limits,
// and the height its content needs at that width.
QSize wantedSize(const QWidget &popup)
{
    const QSize hint = popup.sizeHint();
    const int width = std::clamp(hint.width(), popup.minimumWidth(), popup.maximumWidth());
    const int height = popup.hasHeightForWidth() ? popup.heightForWidth(width) : hint.height();
    return {width, std::clamp(height, popup.minimumHeight(), popup.maximumHeight())};
}

void PlacementKeeper::place(QWidget &popup) const
{
    if (!m_anchor)
        return;
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = m_anchor->screen();
    QRect available = screen ? screen->availableGeometry() : QRect();
    if (m_request.withinWindow && !available.isEmpty())
        available &= m_anchor->window()->geometry();

    QSize wanted = wantedSize(popup);
    QRect frame = DSPopupPlacement::frame(wanted, anchor, available, m_request);
    // Cut short, its content scrolls: the scroll bar takes its room beside the content
    // rather than from it, where the popup may grow.
    if (frame.height() < wanted.height() && wanted.width() < popup.maximumWidth()) {
        const int bar = popup.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &popup);
        wanted.setWidth(std::min(popup.maximumWidth(), wanted.width() + bar));
        frame = DSPopupPlacement::frame(wanted, anchor, available, m_request);
    }
    popup.resize(frame.size());
    popup.move(frame.topLeft());
}

} // namespace

QRect DSPopupPlacement::frame(const QSize &wanted, const QRect &anchor, const QRect &available,
                              const Request &request)
{
    const Qt::Orientation awayAxis = request.side == Side::below ? Qt::Vertical : Qt::Horizontal;
    const Qt::Orientation alongAxis = request.side == Side::below ? Qt::Horizontal : Qt::Vertical;
    const Span anchorAway = spanOf(anchor, awayAxis);
    const Span anchorAlong = spanOf(anchor, alongAxis);
    const int wantedAway = lengthOf(wanted, awayAxis);
    const int wantedAlong = lengthOf(wanted, alongAxis);
    const int start = linedUp(anchorAlong, wantedAlong, request.alignment);
    if (available.isEmpty())
        return rectOf({anchorAway.end() + request.gap, wantedAway}, {start, wantedAlong}, awayAxis);
    return rectOf(awayFrom(anchorAway, wantedAway, spanOf(available, awayAxis), request.gap),
                  slidInto(wantedAlong, start, spanOf(available, alongAxis)), awayAxis);
}

void DSPopupPlacement::show(QWidget &popup, QWidget &anchor, const Request &request)
{
    PlacementKeeper *keeper = keeperOf(popup);
    if (!keeper)
        keeper = new PlacementKeeper(popup);
    keeper->aim(anchor, request);
    keeper->place(popup);
    popup.show();
}

void DSPopupPlacement::refit(QWidget &popup)
{
    // A body's size hint follows its content, but the popup's layout keeps what it was told
    // until the body says it changed.
    for (DSPopupBody *body : popup.findChildren<DSPopupBody *>(Qt::FindDirectChildrenOnly))
        body->updateGeometry();
    if (PlacementKeeper *keeper = keeperOf(popup); keeper && popup.isWindow() && popup.isVisible())
        keeper->place(popup);
}
