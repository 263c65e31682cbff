#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Diagrams/Protocol/MermaidRenderResult.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

class QWebEnginePage;

// Renders one diagram's page into a picture, on a page that is never shown: waits until the
// page is ready, measures `.wrap`, and lets the page itself draw its SVG into a canvas at the
// asked pixels per point (fewer for a diagram too tall for that, keeping its size in points).
// A diagram the page could not render gives a picture of the error text the page shows in its
// place. A widget grab is no use here: tall pages came back partly white, and a shown web
// view makes its window compose through OpenGL.
class MermaidPageRenderer : public QObject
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
    enum class Readiness {
        // Once the diagram itself has appeared; a page that never shows one is taken as it
        // is after the last check.
        diagramDrawn,
        // Once the page has reported its height, or shows its diagram or an error text.
        contentShown,
    };
    struct Options
    {
        int width = 600;
        double scale = 2;
        Readiness readiness = Readiness::diagramDrawn;
        // Without the "mermaid" page: a picture of the error page that says so, or none.
        bool errorPageWhenMissing = false;
    };
    // The picture as PNG (none when the page gave none), the last height the page reported
    // and the first SVG it posted.
    using Done = std::function<void(const MermaidRenderResult &picture)>;

    static constexpr int fallbackHeight = 250;
    static constexpr int minimumHeight = 50;
    // The most pixels a picture is tall: within what a canvas can hold.
    static constexpr int maximumPixelHeight = 16384;
    // Pixels per point for a picture `height` points tall, at most `preferred`.
    static double scaleFor(double height, double preferred);

    MermaidPageRenderer(TimerKit::Scheduler scheduler, Timing timing, QObject *parent = nullptr);
    ~MermaidPageRenderer() override;

    // One render at a time. `cachedSvg`, when not empty, is shown through the "svg" page
    // rather than rendered from `source`. `done` may run before render() returns.
    void render(const QString &source, const QString &cachedSvg, const Options &options, Done done);
    QUrl lastPage() const { return m_lastPage; }

private:
    void receive(const QString &name, const QVariant &body);
    void checkReady(int attempt);
    void becomeReady();
    void measure();
    void draw(double height);
    void awaitDrawing(int attempt, double height);
    void finish(const QByteArray &png, double scale);
    void after(std::chrono::milliseconds delay, std::function<void()> step);

    TimerKit::Scheduler m_scheduler;
    Timing m_timing;
    Options m_options;
    QWebEnginePage *m_page = nullptr;
    Done m_done;
    QUrl m_lastPage;
    TimerKit::CancelAction m_cancelPause;
    bool m_ready = false;
    std::optional<double> m_reportedHeight;
    QString m_svg;
};
