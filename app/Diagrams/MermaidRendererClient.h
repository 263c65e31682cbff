#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Diagrams/Protocol/MermaidFrameStream.h"
#include "Diagrams/Protocol/MermaidRenderRequest.h"
#include "Diagrams/Protocol/MermaidRenderResult.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QProcess;

// The application's end of the pipe to its diagram renderer, a program of its own: the web
// engine never runs in the application, so its windows keep drawing without OpenGL and none
// of them holds a web view. The renderer is started for the first request and sent one
// request at a time; it is ended once it has had nothing to do for a while, when the
// application stops, and when it writes anything but answers. A renderer that ends, or takes
// longer than any page may, fails the request it had and is started anew for the next.
// Main thread only.
class MermaidRendererClient : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        std::chrono::milliseconds idleEnd{std::chrono::seconds(60)};
        std::chrono::milliseconds answerLimit{std::chrono::seconds(90)};
    };
    // The answer, or nothing when the renderer failed it or it was no longer wanted.
    using Done = std::function<void(const std::optional<MermaidRenderResult> &result)>;
    using Wanted = std::function<bool()>;

    static MermaidRendererClient &shared();
    // The renderer installed beside the application: "libexec/ZaveloDiagramRenderer".
    static QString installedProgram();

    MermaidRendererClient(QString program, TimerKit::Scheduler scheduler, Timing timing, QObject *parent = nullptr);
    ~MermaidRendererClient() override;

    // Another renderer program, or another folder of pages for it (the bundled ones when
    // empty); a renderer already running is ended first. For the tests.
    void setProgram(const QString &program);
    void setPagesFolder(const QString &folder);

    // Queues `request`. When its turn comes and `wanted` says it is no longer, it is dropped
    // and `done` hears nothing came of it, as it does when the renderer fails it.
    void render(const MermaidRenderRequest &request, Wanted wanted, Done done);

    bool isRendererRunning() const { return m_process != nullptr; }

private:
    struct Job
    {
        MermaidRenderRequest request;
        Wanted wanted;
        Done done;
    };

    void sendNext();
    void startRenderer();
    void readAnswers();
    void rendererEnded();
    // A renderer that broke its side of the pipe: its request fails, the next gets a new one.
    void giveUpRenderer(const char *why);
    // Lets the running renderer go: it ends on its own once its input closes, else it is killed.
    void retireRenderer();
    void finishCurrent(const std::optional<MermaidRenderResult> &result);

    QString m_program;
    QString m_pagesFolder;
    TimerKit::Scheduler m_scheduler;
    Timing m_timing;
    QProcess *m_process = nullptr;
    MermaidFrameStream m_answers;
    std::deque<Job> m_queue;
    std::optional<Job> m_current;
    TimerKit::CancelAction m_cancelIdleEnd;
    TimerKit::CancelAction m_cancelAnswerLimit;
};
