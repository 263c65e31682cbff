#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QLockFile>
#include <QString>

// Keeps a data root to one running instance of the application: two instances on one root
// would run two watchers, two start-up backups and two serial write queues that know
// nothing of each other. The lock is the hidden file ".zavelo.lock" in the root, held for
// the life of the object; a lock left by a process that is gone is taken over.
class DataRootLock {
public:
    // Another running instance holds the root.
    class Held : public ZaveloError {
    public:
        Held();
    };

    static inline const QString fileName = QStringLiteral(".zavelo.lock");

    // Takes the lock of the root, an existing folder. Throws Held when another instance
    // holds it; nothing is written then. A root where no lock file can be made (missing,
    // read-only) is logged and used unlocked: nothing can be written into it either.
    explicit DataRootLock(const QString &rootPath);
    ~DataRootLock();

    // Whether this process holds the root: then nothing another process left in it is in
    // use any more.
    bool isHeld() const { return m_lock.isLocked(); }
    DataRootLock(const DataRootLock &) = delete;
    DataRootLock &operator=(const DataRootLock &) = delete;

private:
    QLockFile m_lock;
};
