#include "DesignSystem/DSPopupBody.h"

#include <QEvent>
#include <QVBoxLayout>

QWidget *DSPopupBody::fill(QWidget &popup)
{
    auto *body = new DSPopupBody(&popup);
    auto *layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body);
    return body->widget();
}

DSPopupBody::DSPopupBody(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    setWidget(content);
    // A scroll area fills its content's background; the popup's own shows through instead.
    content->setAutoFillBackground(false);
}

QSize DSPopupBody::sizeHint() const
{
    // Unlike a scroll area's, not bounded: a popup shows all of its content when it can, at
    // the size the content's own limits (a fixed width) allow.
    const QWidget &content = *widget();
    const int frame = 2 * frameWidth();
    return content.sizeHint().expandedTo(content.minimumSize()).boundedTo(content.maximumSize()) +
           QSize(frame, frame);
}

QSize DSPopupBody::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    return {frame, frame};
}

bool DSPopupBody::hasHeightForWidth() const
{
    return widget()->hasHeightForWidth();
}

int DSPopupBody::heightForWidth(int width) const
{
    const int frame = 2 * frameWidth();
    return widget()->heightForWidth(width - frame) + frame;
}

bool DSPopupBody::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
