/*
 * Paints a checkable button as a rounded chip whose fill, outline and text colour follow the
 * checked state, with the whole drawing faded while disabled.
 */
#include "Editor/Focus/FocusMarkdownBadge.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

#include <QPainter>
#include <QPainterPath>

FocusMarkdownBadge::FocusMarkdownBadge(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setText(QStringLiteral("MD"));
}

QSize FocusMarkdownBadge::sizeHint() const
{
    // The font must stay the one paintEvent uses, or the text would not fit: an advance of 20
    // gives a width of 30, one of 12 gives 22 and is raised to 24.
    const QFontMetrics metrics(DS::Fonts::ui(11, QFont::Bold));
    return {std::max(24, metrics.horizontalAdvance(text()) + 4 + 6), 24};
}

void FocusMarkdownBadge::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    QPainterPath chip;
    // Inset by half the 0.6 outline, which the widget's edge would otherwise cut.
    chip.addRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 8, 8);
    if (isChecked()) {
        painter.fillPath(chip, accent());
        painter.setPen(Qt::white);
    } else {
        painter.fillPath(chip, withOpacity(accent(), 0.12));
        painter.setPen(QPen(withOpacity(accent(), 0.35), 0.6));
        painter.drawPath(chip);
        painter.setPen(accent());
    }
    painter.setFont(DS::Fonts::ui(11, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
