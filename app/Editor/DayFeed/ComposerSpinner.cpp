/*
 * Draws a faint full ring with a stronger arc of 100 degrees running round it once in 900 ms. The
 * animation's value is the arc's angle, and each new value asks for a repaint. Show and hide
 * events start and stop the animation, so a hidden spinner causes no repaints.
 */
#include "Editor/DayFeed/ComposerSpinner.h"

#include "DesignSystem/DSColors.h"

#include <QPainter>

ComposerSpinner::ComposerSpinner(int diameter, QWidget *parent) : QWidget(parent), m_color(DS::Colors::tertiaryText())
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setStartValue(0);
    m_turn.setEndValue(360);
    m_turn.setDuration(900);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ComposerSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ComposerSpinner::showEvent(QShowEvent *event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void ComposerSpinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void ComposerSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, width() / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(DS::Colors::withOpacity(m_color, 0.25), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // QPainter takes sixteenths of a degree, counterclockwise from three o'clock. The minus turns
    // the arc clockwise: a value of 90 gives -1440, six o'clock.
    const int start = -m_turn.currentValue().toInt() * 16;
    painter.drawArc(ring, start, 100 * 16);
}
