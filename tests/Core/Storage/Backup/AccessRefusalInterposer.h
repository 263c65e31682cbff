#pragma once

// Defines the binary's opendir(3) and faccessat(2) over the C library's, so a test can make
// a folder unlistable or a file unreadable even when it runs as root (which may read
// anything). Include from exactly one source file of a test binary.

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>

#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace AccessRefusal {
inline std::mutex lock;
// Canonical paths refused with EACCES.
inline QSet<QByteArray> refused;

inline void refuse(const QString &path)
{
    const std::lock_guard guard(lock);
    refused.insert(QFile::encodeName(QFileInfo(path).canonicalFilePath()));
}

inline void clear()
{
    const std::lock_guard guard(lock);
    refused.clear();
}

inline bool isRefused(const char *path)
{
    const std::lock_guard guard(lock);
    return refused.contains(QByteArray(path));
}
} // namespace AccessRefusal

extern "C" DIR *opendir(const char *name)
{
    using OpenDir = DIR *(*)(const char *);
    static const OpenDir real = reinterpret_cast<OpenDir>(::dlsym(RTLD_NEXT, "opendir"));
    if (AccessRefusal::isRefused(name)) {
        errno = EACCES;
        return nullptr;
    }
    return real(name);
}

extern "C" int faccessat(int folder, const char *path, int mode, int flags)
{
    using AccessAt = int (*)(int, const char *, int, int);
    static const AccessAt real = reinterpret_cast<AccessAt>(::dlsym(RTLD_NEXT, "faccessat"));
    if (AccessRefusal::isRefused(path)) {
        errno = EACCES;
        return -1;
    }
    return real(folder, path, mode, flags);
}
