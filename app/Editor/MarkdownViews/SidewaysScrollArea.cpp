#include "Editor/MarkdownViews/SidewaysScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

SidewaysScrollArea::SidewaysScrollArea(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    content->setAutoFillBackground(false);
}

void SidewaysScrollArea::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    if (qAbs(delta.x()) > qAbs(delta.y())) {
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() - delta.x());
        event->accept();
        return;
    }
    // Leave vertical movement to the parents.
    event->ignore();
}
