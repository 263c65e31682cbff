#pragma once

#include "DesignSystem/DSAnimation.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QObject>
#include <QPointF>
#include <chrono>

class QWidget;

// One painted value of a widget (an opacity, an offset, a scale, an angle) that moves to a
// target along one of the design's animations. It only repaints its owner each frame; the
// owner reads value() when it paints, so nothing is laid out and a control answers clicks
// where it finally sits. It moves only while the owner is shown: a motion asked for while
// the owner is hidden lands at once, a hide ends a motion at its target and pauses a
// repeating one until the owner shows again. When nothing moves, no timer runs.
class DSMotion : public QObject {
    Q_OBJECT
public:
    explicit DSMotion(QWidget *owner, qreal value = 0.0);
    ~DSMotion() override;

    qreal value() const { return m_value; }
    // Where the value is going (the value itself when it stands still).
    qreal target() const { return m_to; }
    bool isRunning() const;
    // Whether each change repaints the owner (on by default); off for an owner that repaints
    // only part of itself, or less often, from valueChanged.
    void setRepaintsOwner(bool repaints) { m_repaintsOwner = repaints; }

    // Moves from the current value to `target` after `delay`; a motion under way turns from
    // where it is. Asking for the target it already has changes nothing.
    void animateTo(qreal target, const DS::Animation &animation,
                   std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Sets the value at once and ends any motion.
    void jumpTo(qreal value);
    // Ends the motion at its target at once.
    void finish();

    // From `from` to `to` and back along the animation, again and again while the owner is
    // shown (a breathing symbol, a pulsing dot). Stopping leaves the value at `from`.
    void oscillate(qreal from, qreal to, const DS::Animation &animation);
    // From 0 to 1 at an even pace over `period`, again and again while the owner is shown
    // (a turning spinner).
    void cycle(std::chrono::milliseconds period);
    bool isRepeating() const { return m_mode == Mode::oscillate || m_mode == Mode::cycle; }
    void stopRepeating();

    // Straight-line blends for what a painter draws at a motion's progress `t` (0 to 1).
    static qreal mix(qreal from, qreal to, qreal t) { return from + (to - from) * t; }
    static QPointF mix(QPointF from, QPointF to, qreal t) { return from + (to - from) * t; }
    static QColor mix(const QColor &from, const QColor &to, qreal t);

Q_SIGNALS:
    // After the value changed and the owner was asked to repaint.
    void valueChanged(qreal value);
    // A one-way motion reached its target (also when it was ended early).
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { still, once, oscillate, cycle };
    class Clock;

    void tick(int msecs);
    void setValue(qreal value);
    int repeatLength() const;
    void startClock(int duration, int loops);
    void stopClock();

    QWidget *m_owner;
    Clock *m_clock;
    Mode m_mode = Mode::still;
    qreal m_value;
    qreal m_from = 0;
    qreal m_to;
    QEasingCurve m_curve;
    int m_delay = 0;
    int m_duration = 0;
    bool m_repaintsOwner = true;
};
