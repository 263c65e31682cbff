#include "Core/Extensions/SystemLogSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace {

int syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LOG_DEBUG;
    case QtInfoMsg: return LOG_INFO;
    case QtWarningMsg: return LOG_WARNING;
    case QtCriticalMsg: return LOG_ERR;
    case QtFatalMsg: return LOG_CRIT;
    }
    return LOG_INFO;
}

// "Mar  5 09:30:00 " in local time, the month in English whatever the locale: what the log's
// readers parse.
QByteArray timestamp()
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d ", months[local.tm_mon % 12], local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return QByteArray(text);
}

// Whole, or as much as the file takes: nothing is left to tell of a failure.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return;
        written += step;
    }
}

} // namespace

SystemLogSocket::SystemLogSocket(QByteArray socketPath, QByteArray identity)
    : m_socketPath(std::move(socketPath)), m_identity(std::move(identity))
{
}

SystemLogSocket::~SystemLogSocket()
{
    const std::lock_guard lock(m_lock);
    closeLocked();
}

void SystemLogSocket::write(QtMsgType type, const QString &message)
{
    const QByteArray text = message.toUtf8();
    const QByteArray process = m_identity + '[' + QByteArray::number(qint64(::getpid())) + "]: ";
    const std::lock_guard lock(m_lock);
    if (sendLocked(type, process + text))
        return;
    writeAll(STDERR_FILENO, process + text + '\n');
}

bool SystemLogSocket::sendLocked(QtMsgType type, const QByteArray &message)
{
    const QByteArray line = '<' + QByteArray::number(LOG_USER | syslogPriority(type)) + '>' + timestamp() + message;
    const bool wasConnected = m_socket >= 0;
    if (!wasConnected && !connectLocked())
        return false;
    if (sendLineLocked(line))
        return true;
    // The reader went away; a restarted one listens at the same path.
    return wasConnected && connectLocked() && sendLineLocked(line);
}

bool SystemLogSocket::sendLineLocked(const QByteArray &line)
{
    const QByteArray bytes = m_stream ? line + '\0' : line;
    ssize_t sent = -1;
    do
        sent = ::send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    // Part of a line on a stream would run into the next one.
    if (sent == bytes.size())
        return true;
    closeLocked();
    return false;
}

bool SystemLogSocket::connectLocked()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (m_socketPath.isEmpty() || size_t(m_socketPath.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, m_socketPath.constData(), size_t(m_socketPath.size()));
    // Datagrams as the journal and most daemons read them; a stream where the log's socket is one.
    for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            m_socket = fd;
            m_stream = type == SOCK_STREAM;
            return true;
        }
        const int error = errno;
        ::close(fd);
        if (error != EPROTOTYPE)
            return false;
    }
    return false;
}

void SystemLogSocket::closeLocked()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_stream = false;
}
