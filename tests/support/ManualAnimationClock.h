#pragma once

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <chrono>

// Drives every Qt animation of the test's thread (the design system's motions among them)
// on a clock only the test moves: nothing moves between calls to advance(). Qt runs its
// animation driver exactly while some animation runs, so isAnimating() tells whether any
// motion is still under way anywhere in the process.
class ManualAnimationClock : public QAnimationDriver {
public:
    ManualAnimationClock()
    {
        install();
        // Motions an earlier test left running keep the clock going: one frame now settles
        // their real-time past, so the first frame the test asks for measures only its own step.
        settle();
        if (isRunning())
            QAnimationDriver::advance();
    }
    ~ManualAnimationClock() override { uninstall(); }

    // Moves the clock on, handing every running animation one frame at the new time.
    void advance(std::chrono::milliseconds by)
    {
        settle();
        m_now += by.count();
        // With nothing under way there is no frame to hand out (and handing one out would
        // start the driver again, so isAnimating() would stay true).
        if (isRunning())
            QAnimationDriver::advance();
        settle();
    }

    // Moves the clock on, then does the layouts its frames asked for (a box that unfolds, a
    // list that grows), so sizes read next are the frame's.
    void advanceLaidOut(std::chrono::milliseconds by)
    {
        advance(by);
        layOut();
    }

    // Does the layouts asked for so far.
    static void layOut()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    // Moves the clock in frames of 16 ms, as the screen would.
    void advanceInFrames(std::chrono::milliseconds by)
    {
        for (qint64 left = by.count(); left > 0; left -= 16)
            advance(std::chrono::milliseconds(std::min<qint64>(16, left)));
    }

    bool isAnimating()
    {
        settle();
        return isRunning();
    }

    qint64 elapsed() const override { return m_now; }

    // Timers registered on `root` or any object below it, QTimer objects among them.
    static int timersUnder(QObject *root)
    {
        auto *dispatcher = QAbstractEventDispatcher::instance();
        int count = int(dispatcher->registeredTimers(root).size());
        for (QObject *child : root->findChildren<QObject *>())
            count += int(dispatcher->registeredTimers(child).size());
        return count;
    }

protected:
    // The driver's own frame step stays for Qt; tests move the clock by an amount.
    using QAnimationDriver::advance;

    void start() override
    {
        m_now = 0;
        QAnimationDriver::start();
    }

private:
    // Qt starts and stops animations through queued calls; deliver them.
    static void settle()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    qint64 m_now = 0;
};
