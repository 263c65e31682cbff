/*
 * Measures event-loop gaps: start() resets the clock and the maximum, timer ticks update them, and
 * stop() reads the result.
 */
#include "StallWatch.h"

#include <algorithm>

StallWatch::StallWatch()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::tick);
}

void StallWatch::start()
{
    m_clock.start();
    m_lastTick = 0;
    m_longest = 0;
    m_timer.start();
}

void StallWatch::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = std::max(m_longest, now - m_lastTick);
    m_lastTick = now;
}

double StallWatch::stop()
{
    // Counts the gap still open, which no timer event has ended yet.
    tick();
    m_timer.stop();
    return double(m_longest) / 1e6;
}
