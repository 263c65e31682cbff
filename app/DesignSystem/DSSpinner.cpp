#include "DesignSystem/DSSpinner.h"

#include "DesignSystem/DSColors.h"

#include <QPainter>

DSSpinner::DSSpinner(int diameter, QWidget *parent, Tint tint)
    : QWidget(parent), m_tint(tint ? tint : &DS::Colors::tertiaryText)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setStartValue(0);
    m_turn.setEndValue(360);
    m_turn.setDuration(900);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void DSSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor DSSpinner::currentColor() const
{
    return m_color.isValid() ? m_color : m_tint();
}

void DSSpinner::showEvent(QShowEvent *event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void DSSpinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void DSSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = currentColor();
    const qreal pen = std::max(1.5, width() / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(DS::Colors::withOpacity(color, 0.25), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -m_turn.currentValue().toInt() * 16, 100 * 16);
}
