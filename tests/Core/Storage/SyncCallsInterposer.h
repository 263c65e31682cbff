#pragma once

// Defines the binary's fsync(2) over the C library's. Include from exactly one source file
// of a test binary; the stores, linked statically, then call this one.

#include "Core/Storage/SyncCalls.h"

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    ++SyncCalls::calls;
    SyncCalls::takePending();
    struct stat status {};
    if (SyncCalls::folderFlushesFail && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}
