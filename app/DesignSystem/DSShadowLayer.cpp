/*
 * Paints the shadows of several widgets on one mouse-transparent layer beneath their holder. The
 * followed widgets are held by guarded pointers and their positions read at each paint, so deleted
 * or hidden ones are skipped.
 */
#include "DesignSystem/DSShadowLayer.h"

#include "DesignSystem/DSShadowPicture.h"

#include <QPainter>

#include <cmath>

DSShadowLayer::DSShadowLayer(const DS::ShadowStyle &style, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_style(style), m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void DSShadowLayer::follow(const QList<QWidget *> &widgets)
{
    m_followed.clear();
    for (QWidget *widget : widgets)
        m_followed.append(widget);
}

QRect DSShadowLayer::followedRect(const QWidget *widget) const
{
    // The layer's parent must be an ancestor of the widget for this mapping.
    return QRect(widget->mapTo(parentWidget(), QPoint(0, 0)), widget->size());
}

void DSShadowLayer::place(QWidget *holder)
{
    // The holder's rectangle rather than the widgets' own: its layout may place them later.
    const QRect covered = holder->geometry();
    const int reach = int(std::ceil(m_style.radius));
    const int drop = int(std::ceil(std::abs(m_style.y)));
    // With radius 3 and offset 1, a holder at (10, 10) of 100 by 40 gives a layer at (7, 6) of 106
    // by 48.
    setGeometry(covered.adjusted(-reach, -reach - drop, reach, reach + drop));
    stackUnder(holder);
    update();
}

void DSShadowLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const QPointer<QWidget> &widget : m_followed) {
        if (widget && widget->isVisibleTo(parentWidget()))
            DS::ShadowPicture::paint(painter, m_style, QRectF(followedRect(widget).translated(-pos())), m_cornerRadius,
                                     devicePixelRatioF());
    }
}
