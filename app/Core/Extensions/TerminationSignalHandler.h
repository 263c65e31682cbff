#pragma once

#include <QObject>
#include <functional>
#include <memory>

class JoinedThread;

// Turns SIGTERM into requested() on the thread that made the handler (the main thread), from
// its event loop, and into `arrived` at once, whatever that thread is doing: the signal
// handler itself only writes one byte to a socket pair, which a thread of the handler's own
// reads. The application quits on requested() (ApplicationQuit) and arms its quit's deadline
// from `arrived`, so a main thread held in a call that never returns cannot keep the process
// from ending; the installer ends its run. One instance per process; the previous
// disposition of SIGTERM returns when it is gone.
class TerminationSignalHandler : public QObject {
    Q_OBJECT
public:
    // Runs on the reading thread for each signal, before requested() is posted; never once
    // the handler is gone.
    using Arrived = std::function<void()>;

    explicit TerminationSignalHandler(Arrived arrived = {}, QObject *parent = nullptr);
    ~TerminationSignalHandler() override;

Q_SIGNALS:
    void requested();

private:
    // Reads signals until the socket's other end is closed.
    void readSignals();

    int m_readEnd = -1;
    const Arrived m_arrived;
    std::unique_ptr<JoinedThread> m_reader;
};
