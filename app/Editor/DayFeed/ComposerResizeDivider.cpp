/*
 * Turns a left-button drag on a thin strip into a new height. A press builds a ComposerResizeDrag
 * from the last geometry inputs, moves feed it the pointer's distance and shift the preview line,
 * and the release emits heightCommitted(). The hold on the scroll tracker is taken at the press
 * and given back by the release or by abandonDrag(). The divider resizes nothing itself; that is
 * left to whoever listens to heightCommitted().
 */
#include "Editor/DayFeed/ComposerResizeDivider.h"

#include "Core/ScrollActivityTracker.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSMotion.h"
#include "Editor/DayFeed/ComposerResizePreview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

ComposerResizeDivider::ComposerResizeDivider(QWidget *parent)
    : QWidget(parent), m_hoverLook(new DSMotion(this)), m_dragLook(new DSMotion(this))
{
    setFixedHeight(hitAreaHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_Hover);
}

ComposerResizeDivider::~ComposerResizeDivider()
{
    // A drag still running would leave the tracker held. The preview is a child of the window, not
    // of the divider, so it is deleted here; if the window destroyed it first, the QPointer is
    // null and the delete does nothing.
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
    // Global coordinates keep the distance right even if the divider itself moves during the drag.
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
    // The drag copies the container height and line height now, so a setGeometryInputs() call
    // during the drag takes effect at the next press.
    m_drag.emplace(m_containerHeight, ComposerResizeDrag::lineHeightFor(m_bodyFontSize));
    m_drag->begin(m_currentHeight);
    if (m_scrollActivity)
        m_scrollActivity->hold();
    showPreview();
    followState();
}

void ComposerResizeDivider::mouseMoveEvent(QMouseEvent *event)
{
    // m_drag is empty without a left-button press and must not be dereferenced then.
    if (!isDragging())
        return;
    m_drag->moveTo(translation(event));
    showPreview();
}

void ComposerResizeDivider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isDragging() || event->button() != Qt::LeftButton)
        return;
    // The height is taken before reset() destroys the drag. The signal goes out last, so its
    // listeners find the divider no longer dragging, the preview hidden and the hold released.
    const qreal kept = m_drag->end(translation(event));
    m_drag.reset();
    if (m_preview)
        m_preview->hide();
    endHold();
    followState();
    Q_EMIT heightCommitted(kept);
}

void ComposerResizeDivider::hideEvent(QHideEvent *event)
{
    abandonDrag();
    QWidget::hideEvent(event);
}

void ComposerResizeDivider::abandonDrag()
{
    // Makes a second call do nothing, so hideEvent() followed by the destructor releases the hold
    // once.
    if (!isDragging())
        return;
    m_drag.reset();
    if (m_preview)
        m_preview->hide();
    endHold();
    followState();
}

void ComposerResizeDivider::followState()
{
    m_hoverLook->animateTo(m_hovered ? 1.0 : 0.0, DS::Anims::hover());
    m_dragLook->animateTo(isDragging() ? 1.0 : 0.0, DS::Anims::hover());
}

qreal ComposerResizeDivider::hoverProgress() const
{
    return m_hoverLook->value();
}

qreal ComposerResizeDivider::dragProgress() const
{
    return m_dragLook->value();
}

void ComposerResizeDivider::endHold()
{
    if (m_scrollActivity)
        m_scrollActivity->release();
}

void ComposerResizeDivider::showPreview()
{
    QWidget *host = window();
    // A divider without a parent is its own window and has nothing to lay the preview over.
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
    followState();
    QWidget::enterEvent(event);
}

void ComposerResizeDivider::leaveEvent(QEvent *event)
{
    m_hovered = false;
    followState();
    QWidget::leaveEvent(event);
}

void ComposerResizeDivider::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each part of the look blends from quiet to hovered, then to dragging.
    const qreal hover = hoverProgress();
    const qreal drag = dragProgress();
    // The hover tint fades out as dragging sets in: fully hovered and halfway to dragging gives 1
    // * (1 - 0.5) = 0.5, so an opacity of 0.02.
    const qreal fill = hover * (1.0 - drag);
    if (fill > 0)
        painter.fillRect(rect(), withOpacity(accent(), 0.04 * fill));

    const qreal middle = height() / 2.0;
    painter.fillRect(QRectF(0, middle - 0.4, width(), 0.8), withOpacity(border(), DSMotion::mix(0.45, 0.35, drag)));

    const qreal scale = DSMotion::mix(0.85, 1.0, std::max(hover, drag));
    const QSizeF handle(28 * scale, 3 * scale);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(QPointF(width() / 2.0 - handle.width() / 2, middle - handle.height() / 2), handle),
                           handle.height() / 2, handle.height() / 2);
    const QColor handleColor =
        DSMotion::mix(DSMotion::mix(withOpacity(border(), 0.3), withOpacity(accent(), 0.5), hover),
                      withOpacity(accent(), 0.35), drag);
    painter.fillPath(capsule, handleColor);
}
