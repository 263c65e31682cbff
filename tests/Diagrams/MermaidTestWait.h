#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// How long a test waits for diagrams to be drawn: the first one starts the renderer, which
// loads the diagram script anew for every page, and a loaded machine takes its time. A wait
// ends as soon as what it waits for is there.
inline constexpr int mermaidTestRenderLimit = 180000;

// Waits in a real event loop, as the application runs, polling `condition`: the web engine
// delivers a live page's paints and messages there.
template <typename Condition>
bool mermaidTestWaitFor(Condition condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(20);
    if (!condition())
        loop.exec();
    return condition();
}
