#include "DesignSystem/DSWidgets.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace DS::Widgets {

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    return label;
}

QLabel *symbolLabel(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(DS::Icons::tinted(name, QSize(size, size), color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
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
    line->setAutoFillBackground(true);
    QPalette colors = line->palette();
    colors.setColor(QPalette::Window, DS::Colors::separator());
    line->setPalette(colors);
    return line;
}

void useSheetColors(QWidget *sheet)
{
    QPalette colors = sheet->palette();
    colors.setColor(QPalette::Window, DS::Colors::elevatedBackground());
    colors.setColor(QPalette::WindowText, DS::Colors::primaryText());
    sheet->setPalette(colors);
    sheet->setAutoFillBackground(true);
}

void paintPanelBackground(QWidget *panel)
{
    QPainter painter(panel);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Colors::withOpacity(Colors::controlBackground(), 0.58));
    painter.setPen(QPen(Colors::withOpacity(Colors::secondaryText(), 0.12), 1));
    painter.drawPath(shape);
}

} // namespace DS::Widgets
