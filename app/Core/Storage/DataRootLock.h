#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/FileLock.h"

#include <QString>
#include <optional>

// Keeps a data root to one running instance of the application: two instances on one root
// would run two watchers, two start-up backups and two serial write queues that know
// nothing of each other. The lock is an exclusive flock(2) on the hidden file ".zavelo.lock"
// in the root, held for the life of the object; the kernel lets go of it when the process
// ends, however it ends, so a lock left by a process that is gone is simply taken. The
// holder's process id written into the file is only a note for a person: a root whose disk is
// full stays locked without it.
//
// The file is opened as every file of the root is: without waiting and only when it is a
// regular file. A named pipe there would otherwise block the start for good.
class DataRootLock {
public:
    // Another running instance holds the root.
    class Held : public ZaveloError {
    public:
        Held();
    };
    // The root cannot be locked, and is not opened unlocked either: the text says why and
    // what the user can do.
    class Refused : public ZaveloError {
    public:
        using ZaveloError::ZaveloError;
    };
    // Something that is not a regular file (a pipe, device, socket, link or folder) stands
    // at the lock's name.
    class NotALockFile : public Refused {
    public:
        explicit NotALockFile(const QString &path);
    };
    // The disk has no room for the lock file: no space, no free inode, or the user's quota
    // is used up. Other instances could start on the root just the same, while everything
    // else of it may still be written.
    class NoRoomForLockFile : public Refused {
    public:
        explicit NoRoomForLockFile(const QString &path);
    };

    static inline const QString fileName = QStringLiteral(".zavelo.lock");

    // Takes the lock of the root, an existing folder. Throws Held when another instance
    // holds it (nothing is written then), NotALockFile when no lock file can stand at its
    // name, NoRoomForLockFile when the disk has no room for it. A root where no lock file
    // can be made otherwise (missing, read-only) is logged and used unlocked: nothing can be
    // written into it either.
    explicit DataRootLock(const QString &rootPath);
    // Removes the lock file, when it is still this lock's, and lets go.
    ~DataRootLock();

    // Whether this process holds the root: then nothing another process left in it is in
    // use any more.
    bool isHeld() const { return m_lock.has_value(); }
    DataRootLock(const DataRootLock &) = delete;
    DataRootLock &operator=(const DataRootLock &) = delete;

private:
    QString m_rootPath;
    std::optional<FileLock> m_lock;
};
