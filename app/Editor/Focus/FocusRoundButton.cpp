/*
 * Paints a round button from a colour function and a named symbol, both replaceable at run time.
 * Each setter stores its value and asks for a redraw, and paintEvent() settles the form from what
 * the colour function returns at that moment.
 */
#include "Editor/Focus/FocusRoundButton.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSIcons.h"

#include <QPainter>

FocusRoundButton::FocusRoundButton(std::function<QColor()> fill, QWidget *parent)
    : QAbstractButton(parent), m_fill(std::move(fill))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRoundButton::setSymbol(const QString &name, qreal size)
{
    m_symbol = name;
    m_symbolSize = size;
    update();
}

void FocusRoundButton::setFill(std::function<QColor()> fill)
{
    m_fill = std::move(fill);
    update();
}

void FocusRoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.75);
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Calling an empty std::function would throw, so a missing one is turned into an invalid
    // colour, which selects the outlined form below.
    const QColor fill = m_fill ? m_fill() : QColor();
    QColor symbolColor = Qt::white;
    if (fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
    } else {
        symbolColor = DS::Colors::secondaryText();
        painter.setPen(QPen(DS::Colors::withOpacity(symbolColor, 0.3), 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(disc);
    // The symbol's size is cut to whole pixels; a 12 symbol in a 28 button starts at (28 - 12) / 2
    // = 8.
    const int symbolPixels = int(m_symbolSize);
    painter.drawPixmap(QPointF((width() - symbolPixels) / 2.0, (height() - symbolPixels) / 2.0),
                       DS::Icons::tinted(m_symbol, QSize(symbolPixels, symbolPixels), symbolColor, devicePixelRatioF()));
}
