#include "Core/Extensions/TerminationSignalHandler.h"

#include "Core/Extensions/Logger.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalSockets[2] = {-1, -1};
struct sigaction previousAction {};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignalHandler::TerminationSignalHandler(QObject *parent) : QObject(parent)
{
    Q_ASSERT(signalSockets[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        qCCritical(Logger::app).noquote() << QStringLiteral("无法接收终止信号：%1").arg(QString::fromLocal8Bit(strerror(errno)));
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(signalSockets[1], bytes, sizeof bytes) > 0) {
        }
        qCInfo(Logger::app).noquote() << QStringLiteral("收到终止信号，正在退出");
        Q_EMIT requested();
    });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousAction);
}

TerminationSignalHandler::~TerminationSignalHandler()
{
    if (signalSockets[0] < 0)
        return;
    ::sigaction(SIGTERM, &previousAction, nullptr);
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}
