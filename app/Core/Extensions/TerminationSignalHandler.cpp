#include "Core/Extensions/TerminationSignalHandler.h"

#include "Core/Concurrency/DedicatedThread.h"
#include "Core/Extensions/Logger.h"

#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {
// The end of the socket pair the signal handler writes to; -1 while no handler exists.
std::atomic<int> signalWriteEnd = -1;
struct sigaction previousAction {};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd.load(), &byte, 1);
    errno = savedErrno;
}
} // namespace

struct TerminationSignalHandler::Reader {
    ~Reader() { ::close(readEnd); }

    // Reads signals until the handler closes the other end.
    void run()
    {
        char bytes[16];
        for (;;) {
            // Signals that came together arrive as one.
            const ssize_t count = ::read(readEnd, bytes, sizeof bytes);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return;
            const std::lock_guard locker(mutex);
            if (!handler)
                return;
            if (arrived)
                arrived();
            QMetaObject::invokeMethod(
                handler,
                [handler = handler] {
                    qCInfo(Logger::app).noquote() << QStringLiteral("收到终止信号，正在退出");
                    Q_EMIT handler->requested();
                },
                Qt::QueuedConnection);
        }
    }

    const int readEnd;
    // Both cleared under the mutex as the handler goes.
    std::mutex mutex;
    TerminationSignalHandler *handler;
    Arrived arrived;
};

TerminationSignalHandler::TerminationSignalHandler(Arrived arrived, QObject *parent) : QObject(parent)
{
    Q_ASSERT(signalWriteEnd.load() < 0);
    int sockets[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        qCCritical(Logger::app).noquote()
            << QStringLiteral("无法接收终止信号：%1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // The signal handler never waits on a full socket; the reader waits on its end.
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    m_reader.reset(new Reader{sockets[1], {}, this, std::move(arrived)});
    signalWriteEnd = sockets[0];
    DedicatedThread::start([reader = m_reader] { reader->run(); }, DedicatedThread::Teardown::leavesJob);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousAction);
}

TerminationSignalHandler::~TerminationSignalHandler()
{
    if (!m_reader)
        return;
    ::sigaction(SIGTERM, &previousAction, nullptr);
    {
        const std::lock_guard locker(m_reader->mutex);
        m_reader->handler = nullptr;
        m_reader->arrived = nullptr;
    }
    // The reader then reads the end of its socket and ends.
    ::close(signalWriteEnd.exchange(-1));
}
