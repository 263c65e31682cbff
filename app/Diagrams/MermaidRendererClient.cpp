/*
 * Runs the renderer as a child process and feeds it framed requests over its standard input.
 * render queues a job, and sendNext writes it out when none is in hand, starting the process if
 * need be. readAnswers takes frames from the output and finishes the job, then sendNext goes on
 * with the queue. Two timers watch over this: one for an overdue answer, one for an idle process.
 * Callbacks may call render again, so state is brought in order before each one runs.
 */
#include "Diagrams/MermaidRendererClient.h"

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/ChildProcessTether.h"
#include "Core/Extensions/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <utility>

using namespace std::chrono_literals;

MermaidRendererClient &MermaidRendererClient::shared()
{
    static MermaidRendererClient *client = new MermaidRendererClient(
        installedProgram(), TimerKit::mainThreadScheduler(), {}, QCoreApplication::instance());
    return *client;
}

QString MermaidRendererClient::installedProgram()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../libexec/ZaveloDiagramRenderer"));
}

MermaidRendererClient::MermaidRendererClient(QString program, TimerKit::Scheduler scheduler, Timing timing, QObject *parent)
    : QObject(parent)
    , m_program(std::move(program))
    , m_scheduler(std::move(scheduler))
    , m_timing(timing)
{
    // Quitting never waits for a diagram.
    connect(&ProcessStop::shared(), &ProcessStop::requested, this, [this] {
        // The kill comes back through rendererEnded, which fails the job in hand and calls
        // sendNext, where the waiting jobs are turned away.
        if (m_process)
            m_process->kill();
    });
}

MermaidRendererClient::~MermaidRendererClient()
{
    // Killed, not asked: the application is going. A killed process is reaped at once.
    for (QProcess *renderer : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        // Disconnected first, so the end of the process cannot call rendererEnded on a client
        // being destroyed. The search for children also finds retired renderers that have not
        // ended yet, which m_process no longer points to.
        renderer->disconnect(this);
        renderer->kill();
        renderer->waitForFinished(1000);
    }
}

void MermaidRendererClient::setProgram(const QString &program)
{
    retireRenderer();
    m_program = program;
}

void MermaidRendererClient::setPagesFolder(const QString &folder)
{
    retireRenderer();
    m_pagesFolder = folder;
}

void MermaidRendererClient::render(const MermaidRenderRequest &request, Wanted wanted, Done done)
{
    m_queue.push_back({request, std::move(wanted), std::move(done)});
    sendNext();
}

void MermaidRendererClient::sendNext()
{
    // A quitting application starts no renderer: what waits has nothing come of it.
    while (ProcessStop::isRequested() && !m_queue.empty()) {
        // The job leaves the queue before its callback runs, because that callback may queue
        // another.
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        if (job.done)
            job.done(std::nullopt);
    }
    while (!m_current && !m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Asked at the job's turn and not when it was queued, so a job given up while waiting
        // costs no render and starts no process.
        if (job.wanted && !job.wanted()) {
            if (job.done)
                job.done(std::nullopt);
            continue;
        }
        // A job is about to be sent, so the idle countdown must not end the process under it. The
        // exchange empties the member before the old action is called.
        if (m_cancelIdleEnd)
            std::exchange(m_cancelIdleEnd, {})();
        if (!m_process)
            startRenderer();
        m_process->write(MermaidFrameStream::frame(job.request.encode()));
        m_current = std::move(job);
        m_cancelAnswerLimit = m_scheduler(this, m_timing.answerLimit, [this] {
            m_cancelAnswerLimit = {};
            giveUpRenderer("The diagram renderer did not answer in time");
        });
        return;
    }
    // Counting starts when the queue runs dry. The last condition keeps further calls from
    // starting a second countdown beside the first.
    if (!m_current && m_process && !m_cancelIdleEnd)
        m_cancelIdleEnd = m_scheduler(this, m_timing.idleEnd, [this] {
            m_cancelIdleEnd = {};
            retireRenderer();
        });
}

void MermaidRendererClient::startRenderer()
{
    m_process = new QProcess(this);
    m_process->setProgram(m_program);
    if (!m_pagesFolder.isEmpty())
        m_process->setArguments({QStringLiteral("--pages"), m_pagesFolder});
    m_process->setStandardErrorFile(QProcess::nullDevice());
    ChildProcessTether::tie(*m_process, ChildProcessTether::Ending::kill);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &MermaidRendererClient::readAnswers);
    connect(m_process, &QProcess::finished, this, &MermaidRendererClient::rendererEnded);
    // QProcess sends no finished signal for a program that could not start, so that case is passed
    // on by hand. A crash does send finished and needs nothing here.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            rendererEnded();
    });
    m_process->start(QIODevice::ReadWrite);
}

void MermaidRendererClient::readAnswers()
{
    m_answers.append(m_process->readAllStandardOutput());
    // One read may bring part of a frame or several; bytes of an unfinished frame stay in
    // m_answers for the next read.
    while (std::optional<QByteArray> payload = m_answers.takeFrame()) {
        std::optional<MermaidRenderResult> result = MermaidRenderResult::decode(*payload);
        // A frame that arrives while no job is in hand counts as a broken pipe too, since it could
        // otherwise be taken for the answer to the next job.
        if (!result || !m_current) {
            giveUpRenderer("The diagram renderer wrote something other than its answer");
            return;
        }
        finishCurrent(result);
    }
    if (m_answers.isCorrupt()) {
        giveUpRenderer("The diagram renderer wrote something other than answers");
        return;
    }
    sendNext();
}

void MermaidRendererClient::giveUpRenderer(const char *why)
{
    qCCritical(Logger::app) << why;
    // Let go before the job is failed: its callback may call render, and that request must go to a
    // new process and not to this one.
    retireRenderer();
    finishCurrent(std::nullopt);
    sendNext();
}

void MermaidRendererClient::rendererEnded()
{
    if (!m_process)
        return;
    qCInfo(Logger::app) << "The diagram renderer ended";
    // m_process is emptied before finishCurrent for the same reason: a callback that calls render
    // then starts a new process. Leftover bytes are dropped too, or they would run into the new
    // renderer's first frame.
    QProcess *ended = std::exchange(m_process, nullptr);
    ended->disconnect(this);
    ended->deleteLater();
    m_answers = {};
    finishCurrent(std::nullopt);
    sendNext();
}

void MermaidRendererClient::retireRenderer()
{
    if (!m_process)
        return;
    QProcess *retired = std::exchange(m_process, nullptr);
    m_answers = {};
    if (m_cancelIdleEnd)
        std::exchange(m_cancelIdleEnd, {})();
    // From here on, late output or the end of the old process cannot touch the state of its
    // successor.
    retired->disconnect(this);
    // A process that is not running will send no finished signal, so it cannot wait for one to be
    // deleted.
    if (retired->state() == QProcess::NotRunning) {
        retired->deleteLater();
        return;
    }
    connect(retired, &QProcess::finished, retired, &QObject::deleteLater);
    // Its input closed, the renderer ends by itself; one that does not is killed.
    retired->closeWriteChannel();
    m_scheduler(retired, 5s, [retired] { retired->kill(); });
}

void MermaidRendererClient::finishCurrent(const std::optional<MermaidRenderResult> &result)
{
    // Stopped even when no job is in hand, so a limit set for one job cannot strike a later one.
    if (m_cancelAnswerLimit)
        std::exchange(m_cancelAnswerLimit, {})();
    if (!m_current)
        return;
    // Moved out and m_current cleared before the callback, since sendNext sends nothing while
    // m_current is set.
    Job job = std::move(*m_current);
    m_current.reset();
    if (job.done)
        job.done(result);
}
