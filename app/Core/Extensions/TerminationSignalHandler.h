#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM into requested() on the thread that made the handler (the main thread), from
// its event loop: the signal handler itself only writes one byte to a socket pair, which the
// loop reads. The application quits on it (ApplicationQuit), the installer ends its run.
// One instance per process; the previous disposition of SIGTERM returns when it is gone.
class TerminationSignalHandler : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignalHandler(QObject *parent = nullptr);
    ~TerminationSignalHandler() override;

Q_SIGNALS:
    void requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
