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
    ScopedPathRemover(const ScopedPathRemover &) = delete;
    ScopedPathRemover &operator=(const ScopedPathRemover &) = delete;

private:
    QStringList m_paths;
};
