#pragma once

// Defines the binary's link(2) over the C library's, so a test can make the file system
// refuse hard links the way another file system or a full link count would. Include from
// exactly one source file of a test binary.

#include <atomic>
#include <cerrno>
#include <dlfcn.h>

namespace LinkRefusal {
// The errno every link(2) fails with while not 0.
inline std::atomic<int> refusal{0};
} // namespace LinkRefusal

extern "C" int link(const char *from, const char *to)
{
    using Link = int (*)(const char *, const char *);
    static const Link real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
    if (const int code = LinkRefusal::refusal.load()) {
        errno = code;
        return -1;
    }
    return real(from, to);
}
