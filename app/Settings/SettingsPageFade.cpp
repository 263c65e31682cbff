/*
 * Paints a stored snapshot over its parent while an animation takes the opacity from 1 to 0.
 * start() sets the picture and the place, each animation step asks for a repaint, and finish()
 * hides the widget and frees the picture when the animation ends.
 */
#include "Settings/SettingsPageFade.h"

#include "DesignSystem/DSAnimation.h"

#include <QPainter>
#include <QVariantAnimation>

SettingsPageFade::SettingsPageFade(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    const DS::Animation &fade = DS::Anims::contentFade();
    m_animation->setDuration(int(fade.duration.count()));
    m_animation->setEasingCurve(fade.curve);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_animation, &QAbstractAnimation::finished, this, &SettingsPageFade::finish);
}

void SettingsPageFade::start(const QPixmap &snapshot, const QRect &area)
{
    // QVariantAnimation ignores start() while it is running, so without this stop a new snapshot
    // would carry on at the old one's opacity instead of beginning at 1.
    m_animation->stop();
    m_snapshot = snapshot;
    setGeometry(area);
    raise();
    show();
    m_animation->start();
    update();
}

bool SettingsPageFade::isFading() const
{
    return m_animation->state() != QAbstractAnimation::Stopped;
}

qreal SettingsPageFade::opacity() const
{
    return isFading() ? m_animation->currentValue().toReal() : 0.0;
}

void SettingsPageFade::finish()
{
    hide();
    m_snapshot = QPixmap();
}

void SettingsPageFade::paintEvent(QPaintEvent *)
{
    if (m_snapshot.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(opacity());
    painter.drawPixmap(rect(), m_snapshot);
}
