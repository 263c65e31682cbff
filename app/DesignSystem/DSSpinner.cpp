/*
 * Draws a ring of spokes whose brightness depends on their distance behind a lead spoke. A cycling
 * motion supplies the turn, its handler reduces that to a spoke number, and paintEvent() works
 * from that number alone.
 */
#include "DesignSystem/DSSpinner.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSMotion.h"

#include <QPainter>
#include <cmath>

using namespace std::chrono_literals;

DSSpinner::DSSpinner(int diameter, QWidget *parent, Tint tint)
    : QWidget(parent), m_tint(tint ? tint : &DS::Colors::tertiaryText), m_turn(new DSMotion(this))
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The spokes change only twelve times a turn: repaint then, not every frame.
    m_turn->setRepaintsOwner(false);
    connect(m_turn, &DSMotion::valueChanged, this, [this](qreal turn) {
        // A turn of 0.26 gives 3.12, so spoke 3. The modulo brings a turn of exactly 1.0 back to
        // spoke 0.
        const int lead = int(std::floor(turn * spokeCount)) % spokeCount;
        if (lead != m_leadSpoke) {
            m_leadSpoke = lead;
            update();
        }
    });
    m_turn->cycle(1000ms);
}

bool DSSpinner::isTurning() const
{
    return m_turn->isRunning();
}

void DSSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor DSSpinner::currentColor() const
{
    // A default QColor is invalid, so the tint is asked again at each paint until a valid colour
    // is set; setting an invalid one returns to the tint.
    return m_color.isValid() ? m_color : m_tint();
}

void DSSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = currentColor();
    const qreal radius = std::min(width(), height()) / 2.0;
    const qreal thickness = std::max(1.2, radius / 4.5);
    const qreal inner = radius * 0.48;
    // Half the pen's width is held back so the round caps end at the radius.
    const qreal outer = radius - thickness / 2;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        // The lead spoke is the brightest; the ones behind it fade towards a quarter.
        const int behind = (m_leadSpoke - spoke + spokeCount) % spokeCount;
        // Each rotation is measured from the top, so the previous one must be undone first.
        painter.save();
        painter.rotate(spoke * 360.0 / spokeCount);
        painter.setPen(QPen(DS::Colors::withOpacity(color, 1.0 - 0.75 * behind / (spokeCount - 1)), thickness,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
}
