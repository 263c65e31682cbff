#include "Editor/DayFeed/EmptyFeedSymbol.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSMotion.h"

#include <QPainter>

using namespace std::chrono_literals;

EmptyFeedSymbol::EmptyFeedSymbol(QWidget *parent) : QWidget(parent), m_breath(new DSMotion(this, restingOpacity))
{
    setFixedSize(side, side);
}

void EmptyFeedSymbol::setSymbol(const QString &name, bool breathes)
{
    if (name == m_name && breathes == m_breathes)
        return;
    m_name = name;
    m_breathes = breathes;
    m_picture = QPixmap();
    if (breathes)
        m_breath->oscillate(restingOpacity, fullOpacity, DS::Animation::easeInOut(2200ms));
    else
        m_breath->jumpTo(1.0);
    update();
}

bool EmptyFeedSymbol::isBreathing() const
{
    return m_breath->isRunning();
}

double EmptyFeedSymbol::opacity() const
{
    return m_breath->value();
}

void EmptyFeedSymbol::paintEvent(QPaintEvent *)
{
    // Tinted once per symbol and pixel ratio, not once per frame.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != devicePixelRatioF())
        m_picture = DS::Icons::tinted(m_name, QSize(side, side), DS::Colors::withOpacity(DS::Colors::accent(), 0.35),
                                      devicePixelRatioF());
    QPainter painter(this);
    painter.setOpacity(m_breath->value());
    painter.drawPixmap(0, 0, m_picture);
}
