#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>

class QWebEnginePage;

// Renders one diagram into an image on a fresh page that is never shown: waits until the
// diagram has appeared, measures `.wrap`, and lets the page itself draw its SVG into a canvas
// at twice the point size (a diagram too tall for that at fewer pixels per point, keeping its
// size in points). A diagram the page could not render gives a picture of the error text the
// page shows in its place. A widget grab is no use here: tall pages came back partly white.
class MermaidSnapshotRenderer : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        std::chrono::milliseconds pollInterval{100};
        int checks = 150;
        std::chrono::milliseconds readyPause{150};
        std::chrono::milliseconds settlePause{50};
    };
    static constexpr int width = 600;
    static constexpr int fallbackHeight = 250;
    static constexpr int minimumHeight = 50;
    // Pixels per point of an ordinary diagram.
    static constexpr int scale = 2;
    // The most pixels an image is tall: within what a canvas can hold.
    static constexpr int maximumPixelHeight = 16384;
    // Pixels per point for a diagram `height` points tall.
    static double scaleFor(double height);

    using Done = std::function<void(const QImage &image)>;

    MermaidSnapshotRenderer(TimerKit::Scheduler scheduler, Timing timing, QObject *parent = nullptr);
    ~MermaidSnapshotRenderer() override;

    // One render at a time; `done` gets a null image when there is none.
    void render(const QString &source, Done done);
    QUrl lastPage() const { return m_lastPage; }

private:
    void checkReady(int attempt);
    void measure();
    void draw(double height);
    void awaitDrawing(int attempt, double height);
    void finish(const QImage &image);
    void after(std::chrono::milliseconds delay, std::function<void()> step);

    TimerKit::Scheduler m_scheduler;
    Timing m_timing;
    QWebEnginePage *m_page = nullptr;
    Done m_done;
    QUrl m_lastPage;
    TimerKit::CancelAction m_cancelPause;
};
