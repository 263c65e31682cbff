/*
 * Moves a single number over time for a widget: once to a target, back and forth between two
 * values, or round from 0 to 1. The public calls set the mode, the end values and the curve, then
 * start the clock; each clock tick comes back to tick(), which turns the elapsed time into a value
 * for setValue() to store and announce. The mode decides what a tick, the clock's end and a hide
 * or show of the owner mean, so it is set before the clock starts. No clock is started while the
 * owner is hidden.
 */
#include "DesignSystem/DSMotion.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

// The time base of a motion: Qt's animation timer drives it (so every motion of the window
// shares one frame tick, and tests can drive it on their own clock) and it hands each tick's
// time to the motion.
class DSMotion::Clock : public QAbstractAnimation {
public:
    // A child of the motion, so the plain pointer back to it stays valid for as long as the clock
    // ticks.
    explicit Clock(DSMotion *motion) : QAbstractAnimation(motion), m_motion(motion) {}

    void setLength(int msecs) { m_length = msecs; }
    int duration() const override { return m_length; }

protected:
    void updateCurrentTime(int msecs) override { m_motion->tick(msecs); }

private:
    DSMotion *m_motion;
    int m_length = 0;
};

DSMotion::DSMotion(QWidget *owner, qreal value)
    : QObject(owner), m_owner(owner), m_clock(new Clock(this)), m_value(value), m_to(value)
{
    connect(m_clock, &QAbstractAnimation::finished, this, [this] {
        // Only a run to a target has an end to report; a clock that stops in another mode changes
        // nothing here.
        if (m_mode != Mode::once)
            return;
        // The mode changes before the signals go out, so a slot that starts the next motion is not
        // overwritten afterwards. Setting the target itself lands exactly on it, whatever the
        // curve gives at its end.
        m_mode = Mode::still;
        setValue(m_to);
        Q_EMIT finished();
    });
    owner->installEventFilter(this);
}

DSMotion::~DSMotion()
{
    // Stopped while the motion is still whole, since the clock is deleted only later, with the
    // other children.
    m_clock->stop();
}

bool DSMotion::isRunning() const
{
    return m_clock->state() == QAbstractAnimation::Running;
}

QColor DSMotion::mix(const QColor &from, const QColor &to, qreal t)
{
    // Blended with premultiplied alpha, so a fade from clear does not pass through grey.
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const qreal alpha = mix(a.alphaF(), b.alphaF(), t);
    // Avoids dividing by zero below, and keeps the target's colour channels under the clear
    // result.
    if (alpha <= 0)
        return QColor::fromRgbF(float(b.redF()), float(b.greenF()), float(b.blueF()), 0.0f);
    const auto channel = [&](qreal x, qreal y) {
        // Halfway from clear black to opaque white, alpha is 0.5 and each channel is 0.5 / 0.5 =
        // 1: white at half strength. The clamp is for curves that overshoot 0 to 1.
        return float(std::clamp(mix(x * a.alphaF(), y * b.alphaF(), t) / alpha, 0.0, 1.0));
    };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
                            float(std::clamp(alpha, 0.0, 1.0)));
}

void DSMotion::animateTo(qreal target, const DS::Animation &animation, std::chrono::milliseconds delay)
{
    // A run already heading there goes on with its own curve, delay and timing; the new ones are
    // ignored.
    if (m_mode == Mode::once && target == m_to)
        return;
    if (m_mode == Mode::still && target == m_value)
        return;
    m_mode = Mode::once;
    // Starting from the present value lets a run be turned to another target midway without a
    // jump.
    m_from = m_value;
    m_to = target;
    m_curve = animation.curve;
    m_delay = int(std::max<qint64>(0, delay.count()));
    m_duration = int(std::max<qint64>(0, animation.duration.count()));
    // With nobody to see it or no time to take, the value is set and finished() emitted before
    // this call returns. finish() acts only in the mode set above.
    if (!m_owner->isVisible() || m_delay + m_duration == 0) {
        finish();
        return;
    }
    startClock(m_delay + m_duration, 1);
}

// Emits valueChanged() if the value differs, but does not itself emit finished().
void DSMotion::jumpTo(qreal value)
{
    stopClock();
    m_mode = Mode::still;
    m_to = value;
    setValue(value);
}

void DSMotion::finish()
{
    if (m_mode != Mode::once)
        return;
    stopClock();
    m_mode = Mode::still;
    setValue(m_to);
    Q_EMIT finished();
}

void DSMotion::oscillate(qreal from, qreal to, const DS::Animation &animation)
{
    stopClock();
    m_mode = Mode::oscillate;
    m_from = from;
    m_to = to;
    m_curve = animation.curve;
    m_delay = 0;
    // At least 1, because tick() divides by it and takes remainders.
    m_duration = std::max(1, int(animation.duration.count()));
    setValue(from);
    // For a hidden owner the mode is kept and the clock waits for the Show event.
    if (m_owner->isVisible())
        startClock(repeatLength(), -1);
}

void DSMotion::cycle(std::chrono::milliseconds period)
{
    stopClock();
    m_mode = Mode::cycle;
    m_from = 0;
    m_to = 1;
    m_curve = QEasingCurve(QEasingCurve::Linear);
    m_delay = 0;
    m_duration = std::max(1, int(period.count()));
    setValue(0);
    if (m_owner->isVisible())
        startClock(repeatLength(), -1);
}

void DSMotion::stopRepeating()
{
    if (!isRepeating())
        return;
    // Read before jumpTo() changes the mode: an oscillation rests where it began, a cycle at 0.
    const qreal rest = m_mode == Mode::oscillate ? m_from : 0.0;
    jumpTo(rest);
}

int DSMotion::repeatLength() const
{
    // An oscillation goes there and back within one loop.
    return m_mode == Mode::oscillate ? 2 * m_duration : m_duration;
}

void DSMotion::startClock(int duration, int loops)
{
    // start() does nothing on a running clock, so it is stopped first to begin again from 0.
    m_clock->stop();
    m_clock->setLength(duration);
    m_clock->setLoopCount(loops);
    m_clock->start();
}

void DSMotion::stopClock()
{
    m_clock->stop();
}

void DSMotion::tick(int msecs)
{
    switch (m_mode) {
    case Mode::still: return;
    case Mode::once: {
        // The delay is part of the clock's length: with a delay of 100 and a duration of 200,
        // progress is 0 at 50 and 0.5 at 200. With a duration of 0 the value holds through the
        // delay, and the clock's end sets the target.
        const qreal progress = std::clamp(qreal(msecs - m_delay) / std::max(1, m_duration), 0.0, 1.0);
        setValue(mix(m_from, m_to, m_curve.valueForProgress(progress)));
        return;
    }
    case Mode::oscillate: {
        // There and back within one loop of twice the duration.
        const int leg = msecs % (2 * m_duration);
        // With a duration of 300, time 450 is on the way back: (600 - 450) / 300 = 0.5. The return
        // retraces the curve's values in reverse.
        const qreal progress = leg <= m_duration ? qreal(leg) / m_duration : qreal(2 * m_duration - leg) / m_duration;
        setValue(mix(m_from, m_to, m_curve.valueForProgress(progress)));
        return;
    }
    // The remainder is below the period, so the value falls back to 0 without reaching 1.
    case Mode::cycle: setValue(qreal(msecs % m_duration) / m_duration); return;
    }
}

void DSMotion::setValue(qreal value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (m_repaintsOwner)
        m_owner->update();
    Q_EMIT valueChanged(value);
}

bool DSMotion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        if (event->type() == QEvent::Hide) {
            // A run to a target ends at once when its owner hides. A repeat only stops its clock
            // and keeps its mode, by which the Show below knows to start the loop again from its
            // beginning.
            if (m_mode == Mode::once)
                finish();
            else if (isRepeating())
                stopClock();
        } else if (event->type() == QEvent::Show && isRepeating() && !isRunning()) {
            startClock(repeatLength(), -1);
        }
    }
    return QObject::eventFilter(watched, event);
}
