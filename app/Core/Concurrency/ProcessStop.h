#pragma once

#include <QObject>
#include <atomic>

// The request that every long job of the process stop: made once, when the application
// quits. A job that loops checks it between its items and leaves each item whole (the
// usual check is CancellationError::throwIfRequested(), which also answers its own
// thread's interruption); the owner of work that waits rather than loops (a network
// exchange, a pause between pages, a coordinator's run) cancels that work from
// requested(). Quitting asks first and waits for what must finish after.
class ProcessStop : public QObject {
    Q_OBJECT
public:
    static ProcessStop &shared();

    // Whether the stop has been asked for; safe from any thread.
    static bool isRequested();

    // Asks every long job to stop; requested() follows on the calling thread, once.
    void request();
    // Takes the request back, for a process that quits more than once: the tests.
    void withdraw();

Q_SIGNALS:
    void requested();

private:
    ProcessStop() = default;

    static std::atomic<bool> s_requested;
};
