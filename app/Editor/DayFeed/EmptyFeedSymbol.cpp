#include "Editor/DayFeed/EmptyFeedSymbol.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSThemeChange.h"

#include <QPainter>

using namespace std::chrono_literals;

EmptyFeedSymbol::EmptyFeedSymbol(QWidget *parent) : QWidget(parent), m_breath(new DSMotion(this, restingOpacity))
{
    setFixedSize(side, side);
    // The breath spans some thirty steps of the symbol's alpha over 2.2 s: repaint when the
    // drawn step changes, not on every frame.
    m_breath->setRepaintsOwner(false);
    connect(m_breath, &DSMotion::valueChanged, this, [this](qreal opacity) {
        const int step = alphaStep(opacity);
        if (step != m_drawnStep)
            update();
    });
    // Tinted anew in the next theme's accent.
    DSThemeChange::onChange(*this, [this] { m_picture = QPixmap(); });
}

int EmptyFeedSymbol::alphaStep(qreal opacity)
{
    return qRound(opacity * symbolAlpha * 255);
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
        m_picture = DS::Icons::tinted(m_name, QSize(side, side),
                                      DS::Colors::withOpacity(DS::Colors::accent(), symbolAlpha), devicePixelRatioF());
    m_drawnStep = alphaStep(m_breath->value());
    QPainter painter(this);
    painter.setOpacity(m_breath->value());
    painter.drawPixmap(0, 0, m_picture);
}
