#pragma once

#include <QtGlobal>

// Routes every Qt message to the system log (SystemLogSocket: the journal, or the standard
// error when the log cannot be reached) and never to standard output. The application
// installs it; tests install LogCapture's handler instead.
class SystemLogHandler {
public:
    static void install();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
