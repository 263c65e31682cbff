#pragma once

#include "support/ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Runs `body` in a child process whose root is `folder`, a folder that no mount has as its
// own: the mount table the child reads (/proc/self/mountinfo, with /proc mounted inside)
// lists no mount for "/", as in a chroot, some containers and sandboxes. Returns the
// body's exit code, or nothing when this machine does not let the test make such a root
// (it needs a private mount namespace and chroot, so root rights); a body that finds the
// child's root not as meant returns notPossible for the same answer. The child is a fork:
// it reports through its exit code (and standard error), not through test assertions.
namespace UnmountedRoot {

inline constexpr int notPossible = ForkedChild::notPossible;

inline std::optional<int> run(const QString &folder, const std::function<int()> &body)
{
    const QByteArray root = QFile::encodeName(folder);
    const QByteArray proc = QFile::encodeName(folder + QStringLiteral("/proc"));
    QDir().mkpath(folder + QStringLiteral("/proc"));
    // Everything mounted here goes with the child's namespace when it exits.
    return ForkedChild::run(
        [&] {
            return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("proc", proc.constData(), "proc", 0, nullptr) == 0 && ::chroot(root.constData()) == 0
                && ::chdir("/") == 0;
        },
        body);
}

} // namespace UnmountedRoot
