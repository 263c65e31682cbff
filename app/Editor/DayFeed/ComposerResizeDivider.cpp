#include "Editor/DayFeed/ComposerResizeDivider.h"

#include "Core/ScrollActivityTracker.h"
#include "DesignSystem/DSColors.h"
#include "Editor/DayFeed/ComposerResizePreview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ComposerResizeDivider::ComposerResizeDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(hitAreaHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_Hover);
}

ComposerResizeDivider::~ComposerResizeDivider()
{
    abandonDrag();
    delete m_preview;
}

void ComposerResizeDivider::setGeometryInputs(qreal currentHeight, qreal containerHeight, qreal bodyFontSize)
{
    m_currentHeight = currentHeight;
    m_containerHeight = containerHeight;
    m_bodyFontSize = bodyFontSize;
}

void ComposerResizeDivider::setScrollActivity(ScrollActivityTracker *tracker)
{
    m_scrollActivity = tracker;
}

qreal ComposerResizeDivider::translation(const QMouseEvent *event) const
{
    return event->globalPosition().y() - m_pressY;
}

void ComposerResizeDivider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press is the drag's first change: even a click without movement commits.
    m_pressY = event->globalPosition().y();
    m_drag.emplace(m_containerHeight, ComposerResizeDrag::lineHeightFor(m_bodyFontSize));
    m_drag->begin(m_currentHeight);
    if (m_scrollActivity)
        m_scrollActivity->hold();
    showPreview();
    update();
}

void ComposerResizeDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isDragging())
        return;
    m_drag->moveTo(translation(event));
    showPreview();
}

void ComposerResizeDivider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isDragging() || event->button() != Qt::LeftButton)
        return;
    const qreal kept = m_drag->end(translation(event));
    m_drag.reset();
    if (m_preview)
        m_preview->hide();
    endHold();
    update();
    Q_EMIT heightCommitted(kept);
}

void ComposerResizeDivider::hideEvent(QHideEvent *event)
{
    abandonDrag();
    QWidget::hideEvent(event);
}

void ComposerResizeDivider::abandonDrag()
{
    if (!isDragging())
        return;
    m_drag.reset();
    if (m_preview)
        m_preview->hide();
    endHold();
}

void ComposerResizeDivider::endHold()
{
    if (m_scrollActivity)
        m_scrollActivity->release();
}

void ComposerResizeDivider::showPreview()
{
    QWidget *host = window();
    if (!host || host == this)
        return;
    if (!m_preview)
        m_preview = new ComposerResizePreview(host);
    const QPoint origin = mapTo(host, QPoint(0, height() / 2));
    const qreal offset = m_drag->draggingHeight() - m_drag->startHeight();
    m_preview->place(origin.x(), origin.y() + qRound(offset), width());
    m_preview->setBadge(m_drag->badgeText(), m_drag->isAtBoundary());
    m_preview->show();
}

void ComposerResizeDivider::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ComposerResizeDivider::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ComposerResizeDivider::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dragging = isDragging();
    if (m_hovered && !dragging)
        painter.fillRect(rect(), withOpacity(accent(), 0.04));

    const qreal middle = height() / 2.0;
    painter.fillRect(QRectF(0, middle - 0.4, width(), 0.8), withOpacity(border(), dragging ? 0.35 : 0.45));

    const qreal scale = (m_hovered || dragging) ? 1.0 : 0.85;
    const QSizeF handle(28 * scale, 3 * scale);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(QPointF(width() / 2.0 - handle.width() / 2, middle - handle.height() / 2), handle),
                           handle.height() / 2, handle.height() / 2);
    const QColor handleColor = dragging ? withOpacity(accent(), 0.35)
        : m_hovered                     ? withOpacity(accent(), 0.5)
                                        : withOpacity(border(), 0.3);
    painter.fillPath(capsule, handleColor);
}
