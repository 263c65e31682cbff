#include "Core/Extensions/ChildProcessTether.h"

#include "Core/Extensions/Logger.h"

#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The watcher: a shell that reads the pipe until its end, then signals its parent, the tied
// child. Builtins only, so it needs no search path and starts no process of its own.
const char *const watchToKill[] = {"/bin/sh", "-c", "while read -r _; do :; done; kill -s KILL \"$PPID\"", nullptr};
const char *const watchToTerminate[] = {"/bin/sh", "-c", "while read -r _; do :; done; kill -s TERM \"$PPID\"",
                                        nullptr};
const char *const watcherEnvironment[] = {nullptr};

// Marks every descriptor from 3 up to close at exec (close_range's CLOSE_RANGE_CLOEXEC).
constexpr unsigned closeRangeAtExec = 1U << 2;

// The read end of the pipe whose write end this process holds until it ends; -1 when it
// could not be made. Both ends lie above the standard streams, which a child has set up
// over 0 to 2 before its modifier runs, and both close at exec: no program this process
// starts holds the write end.
int tetherReadEnd()
{
    static const int readEnd = [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            qCCritical(Logger::app) << "Child processes cannot be tied to this process:" << ::strerror(errno);
            return -1;
        }
        const int read = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
        const int write = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 3);
        ::close(ends[0]);
        ::close(ends[1]);
        if (read < 0 || write < 0) {
            qCCritical(Logger::app) << "Child processes cannot be tied to this process:" << ::strerror(errno);
            if (read >= 0)
                ::close(read);
            if (write >= 0)
                ::close(write);
            return -1;
        }
        // The write end is never closed: the kernel closes it when this process ends.
        return read;
    }();
    return readEnd;
}

// What follows runs in the child between fork and exec. The child of a multithreaded
// process may only make calls that take no lock, and the C library's wrappers (and the
// sanitizers' wrappers of them) may take one: these are system calls, made directly.

[[noreturn]] void leaveChild(int status)
{
    ::syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

long forkChild()
{
#ifdef SYS_fork
    return ::syscall(SYS_fork);
#else
    return ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
#endif
}

bool moveDescriptor(long from, int to)
{
    return from == to || ::syscall(SYS_dup3, from, to, 0) == to;
}

// In the watcher: its standard input the pipe, its outputs the null device (never the tied
// child's pipes, which would then stay open after the child), nothing else of this
// process's past its exec; then the shell. Returns only when that failed.
void becomeWatcher(long child, int readEnd, const char *const *watch)
{
    // Killed once the tied child has ended, whenever that is.
    if (::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        return;
    if (::syscall(SYS_getppid) != child)
        leaveChild(0); // the child has ended already
    if (!moveDescriptor(readEnd, 0))
        return;
    const long null = ::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || !moveDescriptor(null, 1) || !moveDescriptor(null, 2))
        return;
    // Best effort (Linux 5.11): this process's descriptors are close-on-exec already.
    ::syscall(SYS_close_range, 3U, ~0U, closeRangeAtExec);
    ::syscall(SYS_execve, watch[0], watch, watcherEnvironment);
}

// Starts the child's watcher and returns once it runs the shell; leaves the child when it
// cannot, so that no program runs untied.
void startWatcher(int readEnd, const char *const *watch)
{
    if (readEnd < 0)
        leaveChild(127);
    // Closes at the watcher's exec; a byte on it says the exec failed.
    int started[2];
    if (::syscall(SYS_pipe2, started, O_CLOEXEC) != 0)
        leaveChild(127);
    const long child = ::syscall(SYS_getpid);
    const long watcher = forkChild();
    if (watcher < 0)
        leaveChild(127);
    if (watcher == 0) {
        ::syscall(SYS_close, started[0]);
        becomeWatcher(child, readEnd, watch);
        const char failed = 1;
        ::syscall(SYS_write, started[1], &failed, 1);
        leaveChild(127);
    }
    ::syscall(SYS_close, started[1]);
    char answer = 0;
    long read = 0;
    do {
        read = ::syscall(SYS_read, started[0], &answer, 1);
    } while (read < 0 && errno == EINTR);
    ::syscall(SYS_close, started[0]);
    if (read != 0)
        leaveChild(127);
}

} // namespace

void ChildProcessTether::tie(QProcess &process, Ending ending, std::function<void()> childSetup)
{
    const int readEnd = tetherReadEnd();
    const char *const *watch = ending == Ending::kill ? watchToKill : watchToTerminate;
    process.setChildProcessModifier([readEnd, watch, setup = std::move(childSetup)] {
        if (setup)
            setup();
        startWatcher(readEnd, watch);
    });
}
