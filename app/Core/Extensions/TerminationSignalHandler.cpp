#include "Core/Extensions/TerminationSignalHandler.h"

#include "Core/Concurrency/JoinedThread.h"
#include "Core/Extensions/Logger.h"

#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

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

TerminationSignalHandler::TerminationSignalHandler(Arrived arrived, QObject *parent)
    : QObject(parent), m_arrived(std::move(arrived))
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
    signalWriteEnd = sockets[0];
    m_readEnd = sockets[1];
    m_reader = std::make_unique<JoinedThread>([this] { readSignals(); });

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
    // The reader reads the end of its socket and ends: waited for, as it may be passing one
    // last signal on.
    ::close(signalWriteEnd.exchange(-1));
    m_reader.reset();
    ::close(m_readEnd);
}

void TerminationSignalHandler::readSignals()
{
    char bytes[16];
    for (;;) {
        // Signals that came together arrive as one.
        const ssize_t count = ::read(m_readEnd, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        if (m_arrived)
            m_arrived();
        QMetaObject::invokeMethod(
            this,
            [this] {
                qCInfo(Logger::app).noquote() << QStringLiteral("收到终止信号，正在退出");
                Q_EMIT requested();
            },
            Qt::QueuedConnection);
    }
}
