/*
 * Builds labels, fields, buttons and rules whose colours are handed to DSThemeChange as functions
 * rather than fixed values, so they can be read again when the theme changes. The builders return
 * a widget created under the given parent, which owns it when it is not null. paintPanelBackground
 * instead reads its colours afresh on each call.
 */
#include "DesignSystem/DSWidgets.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace DS::Widgets {

QLabel *plainLabel(const QString &text, const QFont &font, std::function<QColor()> color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    DSThemeChange::setColor(*label, QPalette::WindowText, std::move(color));
    return label;
}

QLabel *symbolLabel(const QString &name, int size, std::function<QColor()> color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    // A pixmap has its colour drawn in, unlike text coloured through the palette, so the symbol
    // has to be tinted again for a new colour. It is drawn at the label's pixel ratio to stay
    // sharp on dense screens.
    DSThemeChange::follow(*label, [label, name, size, color = std::move(color)] {
        label->setPixmap(DS::Icons::tinted(name, QSize(size, size), color(), label->devicePixelRatioF()));
    });
    return label;
}

QLineEdit *bareField(const QFont &font, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(font);
    QPalette colors = field->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(colors);
    DSThemeChange::setColor(*field, QPalette::Text, &DS::Colors::primaryText);
    DSThemeChange::setColor(*field, QPalette::PlaceholderText, &DS::Colors::tertiaryText);
    return field;
}

DSButton *textButton(const QString &text, QColor (*color)(), QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(color), parent);
    button->setText(text);
    button->setFont(DS::Fonts::ui(13));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The palette's Window colour shows only because the frame fills its own background.
    line->setAutoFillBackground(true);
    DSThemeChange::setColor(*line, QPalette::Window, &DS::Colors::separator);
    return line;
}

void useSheetColors(QWidget *sheet)
{
    DSThemeChange::setColor(*sheet, QPalette::Window, &DS::Colors::elevatedBackground);
    DSThemeChange::setColor(*sheet, QPalette::WindowText, &DS::Colors::primaryText);
    sheet->setAutoFillBackground(true);
}

void paintPanelBackground(QWidget *panel)
{
    QPainter painter(panel);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the one-pixel outline inside the panel: at a width of 100 the
    // path runs from 0.5 to 99.5 and the stroke covers 0 to 100, so no edge is clipped.
    shape.addRoundedRect(QRectF(panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Colors::withOpacity(Colors::controlBackground(), 0.58));
    painter.setPen(QPen(Colors::withOpacity(Colors::secondaryText(), 0.12), 1));
    painter.drawPath(shape);
}

} // namespace DS::Widgets
