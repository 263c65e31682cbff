#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM into a polite quit: the event loop ends and everything is torn down in
// order, as when the last window closes. The installer helper relies on it to stop the
// application before it swaps the installed files. The signal handler itself only writes
// one byte to a socket pair; the main thread reads it and quits the application.
// One instance per process; the previous disposition of SIGTERM returns when it is gone.
class TerminationSignalHandler : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignalHandler(QObject *parent = nullptr);
    ~TerminationSignalHandler() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
