#pragma once

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// Watches a process that need not be this one's child end (a pidfd): its id cannot be taken
// by another process while watched. Kills it when the watch goes, should a test have left it
// running.
class ProcessEndWatch {
public:
    explicit ProcessEndWatch(pid_t pid) : m_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~ProcessEndWatch()
    {
        if (m_fd < 0)
            return;
        ::syscall(SYS_pidfd_send_signal, m_fd, SIGKILL, nullptr, 0);
        ::close(m_fd);
    }
    ProcessEndWatch(const ProcessEndWatch &) = delete;
    ProcessEndWatch &operator=(const ProcessEndWatch &) = delete;

    // Whether the process was there to watch.
    bool isValid() const { return m_fd >= 0; }
    // Whether it has ended.
    bool hasEnded() const { return waitForEnd(0); }
    // Whether it ends within `milliseconds`: a bound against a hang, not a measure of speed.
    bool waitForEnd(int milliseconds = 60'000) const
    {
        pollfd watched{m_fd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&watched, 1, milliseconds);
        } while (ready < 0 && errno == EINTR);
        return ready == 1;
    }

private:
    int m_fd;
};
