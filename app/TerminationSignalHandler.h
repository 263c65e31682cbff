#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM into a polite quit (ApplicationQuit): the event loop ends and everything is
// torn down in order, whatever window or question is open. The installer helper relies on
// it to stop the application before it swaps the installed files. The signal handler
// itself only writes one byte to a socket pair; the main thread reads it, announces
// requested() (a question shown before the application's loop runs closes on it) and quits.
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
