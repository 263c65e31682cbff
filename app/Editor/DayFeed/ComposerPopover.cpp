#include "Editor/DayFeed/ComposerPopover.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSThemeChange.h"

#include <QScreen>

#include <algorithm>

ComposerPopover::ComposerPopover(QWidget *anchor) : DSPopoverPanel(anchor, &DS::Colors::border, 0.8), m_anchor(anchor)
{
    DSThemeChange::setColor(*this, QPalette::Window, &DS::Colors::elevatedBackground);
    DSThemeChange::setColor(*this, QPalette::WindowText, &DS::Colors::primaryText);
}

void ComposerPopover::showBelowAnchor()
{
    adjustSize();
    QPoint place = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2 - width() / 2, m_anchor->height() + 4));
    if (const QScreen *screen = m_anchor->screen()) {
        const QRect available = screen->availableGeometry();
        place.setX(std::clamp(place.x(), available.left(), std::max(available.left(), available.right() - width())));
        if (place.y() + height() > available.bottom())
            place.setY(m_anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
    }
    move(place);
    show();
}

void ComposerPopover::hideEvent(QHideEvent *event)
{
    DSPopoverPanel::hideEvent(event);
    Q_EMIT closed();
}
