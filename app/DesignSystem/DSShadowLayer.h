#pragma once

#include "DesignSystem/DSShadow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// Paints a shadow under each widget it follows, from a layer of their common parent stacked
// just below them and transparent for the mouse. A graphics effect would instead render and
// blur each widget again whenever anything beneath it repaints, as a list scrolling under
// floating buttons does on every frame.
class DSShadowLayer : public QWidget {
public:
    // `parent` holds the followed widgets, directly or further down.
    DSShadowLayer(const DS::ShadowStyle &style, qreal cornerRadius, QWidget *parent);

    void follow(const QList<QWidget *> &widgets);
    // Covers `holder`, a child of the parent holding every followed widget, with room for
    // their shadows, and stacks just below it.
    void place(QWidget *holder);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect followedRect(const QWidget *widget) const;

    DS::ShadowStyle m_style;
    qreal m_cornerRadius;
    QList<QPointer<QWidget>> m_followed;
};
