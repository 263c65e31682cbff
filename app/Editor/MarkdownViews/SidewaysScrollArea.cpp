#include "Editor/MarkdownViews/SidewaysScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

SidewaysScrollArea::SidewaysScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Not fixed: a fixed height would be the size hint's, measured without the bar.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    // Sized here, as a child: a widget without a parent is sized as a window, which Qt caps
    // at two thirds of the screen.
    setWidget(content);
    content->resize(content->sizeHint().expandedTo(content->minimumSize()));
    content->setAutoFillBackground(false);
}

int SidewaysScrollArea::heightForWidth(int width) const
{
    const QWidget *content = widget();
    if (!content)
        return 0;
    const bool needsBar = content->width() > width;
    return content->height() + (needsBar ? horizontalScrollBar()->sizeHint().height() : 0);
}

QSize SidewaysScrollArea::sizeHint() const
{
    const int contentWidth = widget() ? widget()->width() : 0;
    return {contentWidth, heightForWidth(width() > 0 ? width() : contentWidth)};
}

QSize SidewaysScrollArea::minimumSizeHint() const
{
    return {0, widget() ? widget()->height() : 0};
}

void SidewaysScrollArea::updateBar()
{
    // Without a bar, a mouse without a sideways wheel could never reach the hidden part. Set
    // here, at once, by the rule heightForWidth() measures with.
    const Qt::ScrollBarPolicy policy =
        widget() && widget()->width() > width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != policy)
        setHorizontalScrollBarPolicy(policy);
}

bool SidewaysScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // A content that grows or shrinks may add or drop the bar, and so change this height.
    if (watched == widget() && event->type() == QEvent::Resize) {
        updateBar();
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void SidewaysScrollArea::resizeEvent(QResizeEvent *event)
{
    updateBar();
    QScrollArea::resizeEvent(event);
}

void SidewaysScrollArea::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    // Shift turns a plain wheel sideways, as elsewhere on the desktop.
    const bool shifted =
        (m_plainWheelSideways || event->modifiers().testFlag(Qt::ShiftModifier)) && qAbs(delta.y()) > qAbs(delta.x());
    const int sideways = shifted ? delta.y() : delta.x();
    QScrollBar *bar = horizontalScrollBar();
    if ((shifted || qAbs(delta.x()) > qAbs(delta.y())) && bar->maximum() > 0) {
        bar->setValue(bar->value() - sideways);
        event->accept();
        return;
    }
    // Vertical movement, and sideways movement with nothing to scroll, go to the parents.
    event->ignore();
}
