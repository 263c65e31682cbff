#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The bound on quitting. Quitting asks every long job to stop and then waits for what must
// finish (drafts, the item being written) while the application is torn down; a job stuck
// in a call that never returns would hold that teardown in a join for ever. Armed when the
// quit is asked for, the deadline's own thread leaves the process once the bound has
// passed, without the destructors that would wait; the process's normal end disarms it.
class QuitDeadline {
public:
    // A quit ends within five seconds: this leaves room for the loop's end and the exit.
    static constexpr std::chrono::milliseconds defaultBound{4000};
    using Leave = std::function<void()>;

    explicit QuitDeadline(std::chrono::milliseconds bound = defaultBound, Leave leave = &QuitDeadline::leaveProcess);
    // Disarms: the teardown ended in time.
    ~QuitDeadline();
    QuitDeadline(const QuitDeadline &) = delete;
    QuitDeadline &operator=(const QuitDeadline &) = delete;

    // Starts counting the bound; later calls do nothing.
    void arm();
    // Arms when the process is asked to stop (ProcessStop), as a quit asks first, for as
    // long as `context` lives.
    void armWhenStopping(const QObject *context);

    // Logs why and ends the process at once with status 0, running no destructor and no
    // exit handler: nothing half-done is written by leaving, since every file is replaced
    // by a rename and the next start removes what a cut write left.
    static void leaveProcess();

private:
    void watch();

    const std::chrono::milliseconds m_bound;
    const Leave m_leave;
    std::mutex m_mutex;
    std::condition_variable m_disarmedSignal;
    bool m_disarmed = false;
    std::thread m_watcher;
};
