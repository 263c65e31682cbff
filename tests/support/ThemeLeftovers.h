#pragma once

#include "DesignSystem/DSTheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// What a window holds of a theme it has left: the colours only that theme has (its palette's
// colours the theme in force lacks), wherever a widget keeps colours it took once: its
// palette, its style sheet, the picture a label shows, a button's icon. Colours a widget reads
// as it paints are not looked at; pictures of the window show those.
namespace ThemeLeftovers {

inline bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
        && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

inline QList<QColor> coloursOf(const DS::Palette &p)
{
    return {p.appBackground,  p.sidebarBackground,
            p.cardBackground, p.elevatedBackground,
            p.primaryText,    p.secondaryText,
            p.tertiaryText,   p.accent,
            p.tagBackground,  p.border,
            p.error,          p.warning,
            p.success,        p.info};
}

// The colours of `left` that the theme in force has nowhere.
inline QList<QRgb> onlyIn(DS::Theme left)
{
    const QList<QColor> now = coloursOf(DS::Theme::current().palette());
    QList<QRgb> only;
    for (const QColor &colour : coloursOf(left.palette()))
        if (std::none_of(now.cbegin(), now.cend(), [&](const QColor &c) { return near(c.rgb(), colour.rgb()); }))
            only.append(colour.rgb());
    return only;
}

inline bool isLeft(const QColor &colour, const QList<QRgb> &left)
{
    return colour.isValid() && colour.alpha() > 0
        && std::any_of(left.cbegin(), left.cend(), [&](QRgb rgb) { return near(rgb, colour.rgb()); });
}

inline bool pictureHolds(const QImage &picture, const QList<QRgb> &left)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            // Solid enough that its colour is read back without rounding the hue away.
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() >= 96 && isLeft(pixel, left))
                return true;
    return false;
}

inline QString describe(const QWidget *widget)
{
    QString path;
    for (const QWidget *up = widget; up; up = up->parentWidget())
        path.prepend(
            QStringLiteral("/%1(%2)").arg(QString::fromLatin1(up->metaObject()->className()), up->objectName()));
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
        path += QStringLiteral(" \"%1\"").arg(label->text().left(20));
    return path;
}

// Every widget of `root` (hidden ones too) holding one of `colours`, and where.
inline QStringList in(QWidget &root, const QList<QRgb> &colours)
{
    static const QRegularExpression codes(QStringLiteral("#[0-9A-Fa-f]{6,8}\\b"));
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    widgets.prepend(&root);
    QStringList found;
    for (QWidget *widget : std::as_const(widgets)) {
        // Where a colour was set, not every widget that inherits it from there.
        const QPalette palette = widget->palette();
        const QWidget *parent = widget->isWindow() ? nullptr : widget->parentWidget();
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                const QColor colour = palette.color(group, QPalette::ColorRole(role));
                const bool inherited = parent && parent->palette().color(group, QPalette::ColorRole(role)) == colour;
                if (!inherited && isLeft(colour, colours))
                    found.append(describe(widget) + QStringLiteral(" palette role %1").arg(role));
            }
        for (auto match = codes.globalMatch(widget->styleSheet()); match.hasNext();)
            if (isLeft(QColor(match.next().captured()), colours))
                found.append(describe(widget) + QStringLiteral(" style sheet ") + widget->styleSheet());
        if (auto *label = qobject_cast<QLabel *>(widget); label && pictureHolds(label->pixmap().toImage(), colours))
            found.append(describe(widget) + QStringLiteral(" picture"));
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->icon().isNull()
            && pictureHolds(button->icon().pixmap(button->iconSize()).toImage(), colours))
            found.append(describe(widget) + QStringLiteral(" icon"));
    }
    found.removeDuplicates();
    return found;
}

// Every widget of `root` (hidden ones too) holding a colour only `left` has, and where.
inline QStringList in(QWidget &root, DS::Theme left)
{
    return in(root, onlyIn(left));
}

} // namespace ThemeLeftovers
