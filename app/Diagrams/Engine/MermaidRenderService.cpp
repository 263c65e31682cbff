/*
 * Bytes arriving on the input wake readInput(), which cuts them into frames and queues the decoded
 * requests; startNext() then hands the front one to a new page renderer. The renderer's callback
 * writes the answer and schedules startNext() again, until the queue is empty. An entry stays at
 * the front until answer() removes it, which keeps answers in request order. Once finish() has
 * run, no further render starts.
 */
#include "Diagrams/Engine/MermaidRenderService.h"

#include "Core/Extensions/Logger.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

MermaidRenderService::MermaidRenderService(int input, int output, TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent)
    , m_input(input)
    , m_output(output)
    , m_scheduler(std::move(scheduler))
    , m_notifier(new QSocketNotifier(input, QSocketNotifier::Read, this))
{
    ::fcntl(m_input, F_SETFL, ::fcntl(m_input, F_GETFL) | O_NONBLOCK);
    // readInput() reads until the descriptor has nothing left, so the input must be non-blocking;
    // otherwise its last read would hold up the event loop that the renderer needs.
    connect(m_notifier, &QSocketNotifier::activated, this, &MermaidRenderService::readInput);
}

MermaidPageRenderer::Options MermaidRenderService::optionsFor(const MermaidRenderRequest &request)
{
    MermaidPageRenderer::Options options;
    // A snapshot keeps the defaults, 600 wide at scale 2, whatever width and scale the request
    // carries.
    if (request.kind == MermaidRenderRequest::Kind::snapshot)
        return options;
    options.width = request.width;
    options.scale = request.scale;
    options.readiness = MermaidPageRenderer::Readiness::contentShown;
    options.errorPageWhenMissing = true;
    return options;
}

MermaidPageRenderer::Timing MermaidRenderService::timingFor(MermaidRenderRequest::Kind kind)
{
    // The defaults allow 150 checks 100 ms apart, and the live values 300 checks 50 ms apart: 15
    // seconds either way.
    if (kind == MermaidRenderRequest::Kind::snapshot)
        return {};
    // A live picture is taken as soon as the page has it; the page gets as long in all.
    return {.pollInterval = 50ms, .checks = 300, .readyPause = 0ms, .settlePause = 0ms};
}

void MermaidRenderService::readInput()
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(m_input, buffer, sizeof buffer);
        if (got > 0) {
            m_stream.append(QByteArray(buffer, qsizetype(got)));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The application closed its end, or the pipe broke: nobody is left to answer.
        finish();
        return;
    }
    // One read may bring several frames or only part of one. An undecodable payload still takes a
    // place in the queue, so its empty answer comes in turn.
    while (std::optional<QByteArray> payload = m_stream.takeFrame())
        m_queue.push_back(MermaidRenderRequest::decode(*payload));
    if (m_stream.isCorrupt()) {
        qCCritical(Logger::app) << "ZaveloDiagramRenderer: the application wrote something other than requests";
        finish();
        return;
    }
    startNext();
}

void MermaidRenderService::startNext()
{
    if (m_rendering || m_finished || m_queue.empty())
        return;
    // A copy, because the callback may run before render() returns, and answer() then removes the
    // queue entry whose strings render() was given.
    const std::optional<MermaidRenderRequest> request = m_queue.front();
    if (!request) {
        answer({});
        startNext();
        return;
    }
    // Set before render(), since a callback that runs at once clears it again. The previous
    // renderer has lived on until here.
    m_rendering = true;
    delete m_renderer;
    m_renderer = new MermaidPageRenderer(m_scheduler, timingFor(request->kind), this);
    m_renderer->render(request->source, request->cachedSvg, optionsFor(*request), [this](const MermaidRenderResult &result) {
        m_rendering = false;
        answer(result);
        // Not inside the renderer's call: the next render replaces that renderer.
        QMetaObject::invokeMethod(this, &MermaidRenderService::startNext, Qt::QueuedConnection);
    });
}

void MermaidRenderService::answer(const MermaidRenderResult &result)
{
    // Needs a non-empty queue: the entry being answered is still at the front.
    m_queue.pop_front();
    const QByteArray frame = MermaidFrameStream::frame(result.encode());
    qsizetype written = 0;
    while (written < frame.size()) {
        // A pipe may take only part of a frame: if 60 of 100 bytes go out, the next round writes
        // the remaining 40 from offset 60.
        const ssize_t put = ::write(m_output, frame.constData() + written, size_t(frame.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            finish();
            return;
        }
        written += put;
    }
}

void MermaidRenderService::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // A closed pipe stays readable, so an enabled notifier would keep firing.
    m_notifier->setEnabled(false);
    Q_EMIT finished();
}
