#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

struct stat;

// The state of one memo file on disk: modification time (to the nanosecond), size and
// file number (inode). An atomic replacement changes the file number even when time and
// size happen to match.
struct FileStamp {
    qint64 modifiedNanoseconds = 0; // since 1970
    quint64 size = 0;
    quint64 fileNumber = 0;

    bool operator==(const FileStamp &other) const = default;

    // The stamp of the file at `path` (symbolic links followed), or nothing when its
    // attributes cannot be read.
    static std::optional<FileStamp> of(const QString &path);
    // The stamp of the regular file `name` inside the open folder `directoryFd` (links
    // followed), or nothing when it is none or its attributes cannot be read.
    static std::optional<FileStamp> ofRegularFile(int directoryFd, const char *name);
    // The stamp fstat or stat gave.
    static FileStamp of(const struct stat &attributes);
};
