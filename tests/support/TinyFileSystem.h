#pragma once

#include "support/ForkedChild.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Runs `body` in a child process in which `folder` is a fresh, empty tmpfs mounted with
// `options` and `flags` (e.g. "nr_inodes=1", whose one inode is the folder itself, so no
// file can be made in it; or MS_RDONLY). Returns the body's exit code, or nothing when this
// machine does not let the test mount one: that needs root rights, or a user namespace of
// its own for a user without them. The child is a fork: it reports through its exit code
// (and standard error), not through test assertions.
namespace TinyFileSystem {

inline constexpr int notPossible = ForkedChild::notPossible;

namespace detail {
inline bool writeProcFile(const char *path, const QByteArray &content)
{
    const int file = ::open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool written = ::write(file, content.constData(), content.size()) == content.size();
    ::close(file);
    return written;
}

// This process as root of a user namespace of its own, with a mount namespace of its own.
inline bool enterOwnNamespaces()
{
    if (::geteuid() == 0)
        return ::unshare(CLONE_NEWNS) == 0;
    const QByteArray uid = QByteArray::number(::geteuid());
    const QByteArray gid = QByteArray::number(::getegid());
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeProcFile("/proc/self/setgroups", "deny")
        && writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
        && writeProcFile("/proc/self/gid_map", "0 " + gid + " 1");
}
} // namespace detail

inline std::optional<int> run(const QString &folder, const char *options, unsigned long flags,
                              const std::function<int()> &body)
{
    const QByteArray target = QFile::encodeName(folder);
    // The mount goes with the child's namespace when it exits.
    return ForkedChild::run(
        [&] {
            return detail::enterOwnNamespaces() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", target.constData(), "tmpfs", flags, options) == 0;
        },
        body);
}

} // namespace TinyFileSystem
