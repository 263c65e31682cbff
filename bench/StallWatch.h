#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How long the main thread went without turning its event loop: a 5 ms precise timer ticks
// on it, and the longest gap between two ticks (or from the last tick to stop()) is the
// longest stall. A free main thread shows gaps of about 5 ms.
class StallWatch : public QObject {
public:
    static constexpr int tickMilliseconds = 5;

    StallWatch();
    void start();
    // The longest gap since start(), in milliseconds.
    double stop();

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
};
