#pragma once

#include "Diagrams/Engine/MermaidPageRenderer.h"
#include "Diagrams/Protocol/MermaidFrameStream.h"
#include "Diagrams/Protocol/MermaidRenderRequest.h"

#include <QObject>
#include <deque>

class QSocketNotifier;

// The diagram renderer's end of the pipe: takes the application's requests as they come,
// renders them one after another and answers each, in order (a request it cannot read gets
// an empty answer). Says it has finished once the application closes its end or writes
// something else than requests.
class MermaidRenderService : public QObject
{
    Q_OBJECT
public:
    // Reads requests from the file descriptor `input` and writes answers to `output`.
    MermaidRenderService(int input, int output, TimerKit::Scheduler scheduler, QObject *parent = nullptr);

    // How the page of each kind of request is rendered.
    static MermaidPageRenderer::Options optionsFor(const MermaidRenderRequest &request);
    static MermaidPageRenderer::Timing timingFor(MermaidRenderRequest::Kind kind);

Q_SIGNALS:
    void finished();

private:
    void readInput();
    void startNext();
    void answer(const MermaidRenderResult &result);
    void finish();

    int m_input;
    int m_output;
    TimerKit::Scheduler m_scheduler;
    QSocketNotifier *m_notifier;
    MermaidFrameStream m_stream;
    // Requests not yet answered, the one rendering first; nothing for an unreadable one.
    std::deque<std::optional<MermaidRenderRequest>> m_queue;
    MermaidPageRenderer *m_renderer = nullptr;
    bool m_rendering = false;
    bool m_finished = false;
};
