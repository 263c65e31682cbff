#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

// The bound on quitting. Quitting asks every long job to stop and then waits for what must
// finish (drafts, the item being written) while the application is torn down; a job stuck
// in a call that never returns would hold that teardown in a join for ever. Armed when the
// quit is asked for, the deadline's watch (a thread of its own the teardown does not wait
// for) leaves the process once the bound has passed, without the destructors that would
// wait; the process's normal end disarms it. Arming is safe from any thread, so a
// termination signal arms it while the main thread is held.
class QuitDeadline {
public:
    // A quit ends within five seconds: this leaves room for the loop's end and the exit.
    static constexpr std::chrono::milliseconds defaultBound{4000};
    // The process's exit status when the deadline cut the quit short, as timeout(1) ends a
    // command it stopped: whoever started the process sees that the teardown did not finish.
    static constexpr int cutShortStatus = 124;
    using Leave = std::function<void()>;

    explicit QuitDeadline(std::chrono::milliseconds bound = defaultBound, Leave leave = &QuitDeadline::leaveProcess);
    // Disarms: the teardown ended in time. Does not wait for the watch to wake.
    ~QuitDeadline();
    QuitDeadline(const QuitDeadline &) = delete;
    QuitDeadline &operator=(const QuitDeadline &) = delete;

    // Starts counting the bound; later calls do nothing. Safe from any thread.
    void arm();
    // Arms when the process is asked to stop (ProcessStop), as a quit asks first, for as
    // long as `context` lives.
    void armWhenStopping(const QObject *context);

    // Logs why and ends the process at once with cutShortStatus, running no destructor and
    // no exit handler: nothing half-done is written by leaving, since every file is replaced
    // by a rename and the next start removes what a cut write left.
    static void leaveProcess();

private:
    // Shared with the watch, which may wake after the deadline is gone.
    struct Watch;
    std::shared_ptr<Watch> m_watch;
};
