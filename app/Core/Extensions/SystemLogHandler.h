#pragma once

#include <QtGlobal>
#include <functional>

// Routes every Qt message to the system log (syslog, read by the journal) and never to
// standard output. A listener, when set, also receives each formatted line; tests use it.
class SystemLogHandler {
public:
    using Listener = std::function<void(QtMsgType, const QString &category, const QString &message)>;

    static void install();
    // Replaces the listener; pass an empty function to remove it. Returns the previous one.
    static Listener setListener(Listener listener);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
