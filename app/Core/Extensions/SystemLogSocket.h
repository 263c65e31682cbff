#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <mutex>

// Writes log messages to the system log's socket ("/dev/log", read by the journal or a
// syslog daemon) in the system's own line format ("<14>Mar  5 09:30:00 Zavelo[42]: …").
// A message the system log does not take (no socket there, as in a container or on a minimal
// system, a daemon gone or too busy to take it at once) goes to the standard error instead,
// as "Zavelo[42]: …", so that no message is lost unseen; the standard output is never
// written. Each message looks for the log again: one that comes back is used at once.
//
// Never blocks on the log's reader. Any thread; the messages of several threads never mix.
class SystemLogSocket {
public:
    static inline const QByteArray defaultPath = QByteArrayLiteral("/dev/log");

    explicit SystemLogSocket(QByteArray socketPath = defaultPath, QByteArray identity = QByteArrayLiteral("Zavelo"));
    ~SystemLogSocket();
    SystemLogSocket(const SystemLogSocket &) = delete;
    SystemLogSocket &operator=(const SystemLogSocket &) = delete;

    void write(QtMsgType type, const QString &message);

private:
    // True when the log took the whole message.
    bool sendLocked(QtMsgType type, const QByteArray &message);
    // On the socket as it is; one that fails is closed.
    bool sendLineLocked(const QByteArray &line);
    bool connectLocked();
    void closeLocked();

    const QByteArray m_socketPath;
    const QByteArray m_identity;
    std::mutex m_lock;
    int m_socket = -1;
    // The log reads a stream rather than datagrams: each message ends with a null byte.
    bool m_stream = false;
};
