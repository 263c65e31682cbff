#pragma once

#include "Core/Storage/UniqueFd.h"

#include <QString>
#include <memory>
#include <optional>

class QFile;

// How pictures and recordings are opened for reading: a file below the data root through
// the root's gate (RootFiles), a file elsewhere (one the user picked, a voice synthesised
// into the temporary folder) directly. Either way only a regular file, opened without
// waiting (a pipe named like a photo would hold the decoder or the player until some writer
// came), and no larger than a media file may be (ReadLimits::media). Any thread.
class MediaFileGate {
public:
    // Without a root every file counts as lying elsewhere.
    explicit MediaFileGate(const QString &rootPath = {});

    // The gate of the data root the application works on, for the views and caches that
    // are shared by the whole process.
    static MediaFileGate shared();
    // Set once the root is chosen, before any view reads a file.
    static void setSharedRoot(const QString &rootPath);

    // The file open for reading. Throws FileError: noSuchFile, notRegularFile, readFailed
    // (a folder gives EISDIR), tooLarge.
    UniqueFd open(const QString &path) const;
    // The same as a device for Qt's image readers and players.
    std::unique_ptr<QFile> openDevice(const QString &path) const;
    // `fd`, opened at `path` (errors name it), as such a device from where it stands.
    // Throws FileError.
    static std::unique_ptr<QFile> asDevice(UniqueFd fd, const QString &path);
    // The size of what opens at `path`, whatever it is; nothing when it cannot be opened.
    std::optional<qint64> size(const QString &path) const;

private:
    UniqueFd openUnbounded(const QString &path) const;
    bool liesBelowRoot(const QString &path) const;

    // Absolute and clean; empty without a root.
    QString m_root;
};
