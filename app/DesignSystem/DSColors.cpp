/*
 * Reads each theme colour from the current palette at the moment of the call and returns a copy,
 * so a caller that stores one keeps the old theme's colour. The translucent ones pass through
 * withOpacity(), and controlBackground() asks Qt's application palette instead.
 */
#include "DesignSystem/DSColors.h"

#include "DesignSystem/DSTheme.h"

#include <QGuiApplication>
#include <QPalette>

namespace DS::Colors {

const Palette &palette()
{
    return Theme::current().palette();
}

QColor appBackground() { return palette().appBackground; }
QColor sidebarBackground() { return palette().sidebarBackground; }
QColor cardBackground() { return palette().cardBackground; }
QColor elevatedBackground() { return palette().elevatedBackground; }
QColor primaryText() { return palette().primaryText; }
QColor secondaryText() { return palette().secondaryText; }
QColor tertiaryText() { return palette().tertiaryText; }
QColor accent() { return palette().accent; }
QColor tagBackground() { return palette().tagBackground; }
QColor border() { return palette().border; }
QColor error() { return palette().error; }
QColor warning() { return palette().warning; }
QColor success() { return palette().success; }
QColor info() { return palette().info; }

QColor controlBackground()
{
    // The Active group is named so the colour stays the same in a window that isn't active.
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor inputBackground() { return palette().cardBackground; }
QColor separator() { return withOpacity(palette().border, 0.45); }
QColor overlayBackground() { return withOpacity(palette().elevatedBackground, 0.96); }
QColor overlayDark() { return withOpacity(Qt::black, 0.55); }
QColor toastBackground() { return withOpacity(Qt::black, 0.7); }

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplies rather than replaces: a border with alpha 0.8 becomes a separator with 0.36.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor laidOver(const QColor &color, const QColor &base)
{
    // Each channel moves from the base towards the colour by alpha: 0.2 under 1.0 at alpha 0.5
    // gives 0.6.
    const float alpha = color.alphaF();
    return QColor::fromRgbF(base.redF() + (color.redF() - base.redF()) * alpha,
                            base.greenF() + (color.greenF() - base.greenF()) * alpha,
                            base.blueF() + (color.blueF() - base.blueF()) * alpha, base.alphaF());
}

} // namespace DS::Colors
