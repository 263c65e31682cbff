#pragma once

#include <QStringList>

// Removes files or folders, with everything in them, when it goes out of scope, so that
// work files go however the work ends. A path that is gone already is fine; a failure is
// passed over, as the scope may be ending through an exception. Work files are scratch:
// their removal is not flushed to the disk, so a large tree goes at the speed of unlink.
class ScopedPathRemover {
public:
    explicit ScopedPathRemover(QStringList paths);
    ~ScopedPathRemover();
    // Leaves the removal to a detached process instead, so that a quit is not held up by a
    // large tree (a snapshot of many thousands of files); removes in place when none starts.
    void removeInBackground() { m_inBackground = true; }
    ScopedPathRemover(const ScopedPathRemover &) = delete;
    ScopedPathRemover &operator=(const ScopedPathRemover &) = delete;

private:
    QStringList m_paths;
    bool m_inBackground = false;
};
