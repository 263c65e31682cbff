#pragma once

// Defines the writer's file-changing calls over the C library's: once armed with N, the
// process kills itself (SIGKILL: no handler, no flush, no clean-up) right after the Nth of
// them that succeeds. A test runs one operation with N = 1, 2, ... in turn and so stops it
// after every step, without any timing. Two kinds of call do not count, as they only
// repeat a state another step leaves: a folder's flush (it follows the step that made the
// change) and the removal of the entries of a backup's work folder one by one (a work
// folder left half removed is one more work folder left). Include from one source file of
// the writer only; the stores, linked statically, then call these.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StepKiller {

// Steps still allowed; 0 or below: not armed.
inline std::atomic<long> stepsLeft{0};

inline void arm(long steps)
{
    stepsLeft = steps;
}

inline int afterStep(int result)
{
    if (result == 0 && stepsLeft.load() > 0 && stepsLeft.fetch_sub(1) == 1)
        ::raise(SIGKILL);
    return result;
}

// Whether the open folder `dir` lies inside a backup's work folder.
inline bool isInBackupWork(int dir)
{
    if (dir == AT_FDCWD)
        return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return std::strstr(target, "/.zavelo-backup-work-") != nullptr;
}

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace StepKiller

extern "C" {

int rename(const char *from, const char *to)
{
    static const auto call = StepKiller::real<int (*)(const char *, const char *)>("rename");
    return StepKiller::afterStep(call(from, to));
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static const auto call = StepKiller::real<int (*)(int, const char *, int, const char *)>("renameat");
    return StepKiller::afterStep(call(fromDir, from, toDir, to));
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    static const auto call = StepKiller::real<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return StepKiller::afterStep(call(fromDir, from, toDir, to, flags));
}

int link(const char *from, const char *to)
{
    static const auto call = StepKiller::real<int (*)(const char *, const char *)>("link");
    return StepKiller::afterStep(call(from, to));
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static const auto call = StepKiller::real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return StepKiller::afterStep(call(fromDir, from, toDir, to, flags));
}

int unlink(const char *path)
{
    static const auto call = StepKiller::real<int (*)(const char *)>("unlink");
    return StepKiller::afterStep(call(path));
}

int unlinkat(int dir, const char *path, int flags)
{
    static const auto call = StepKiller::real<int (*)(int, const char *, int)>("unlinkat");
    const int result = call(dir, path, flags);
    return StepKiller::isInBackupWork(dir) ? result : StepKiller::afterStep(result);
}

int mkdir(const char *path, mode_t mode)
{
    static const auto call = StepKiller::real<int (*)(const char *, mode_t)>("mkdir");
    return StepKiller::afterStep(call(path, mode));
}

int mkdirat(int dir, const char *path, mode_t mode)
{
    static const auto call = StepKiller::real<int (*)(int, const char *, mode_t)>("mkdirat");
    return StepKiller::afterStep(call(dir, path, mode));
}

int rmdir(const char *path)
{
    static const auto call = StepKiller::real<int (*)(const char *)>("rmdir");
    return StepKiller::afterStep(call(path));
}

int fsync(int fd)
{
    static const auto call = StepKiller::real<int (*)(int)>("fsync");
    const int result = call(fd);
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
        return result;
    return StepKiller::afterStep(result);
}

} // extern "C"
