#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/StorageClock.h"

#include <QDate>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The attachment files of day folders: imports under fresh stored names, removal into
// the attachment trash, and making sure the files a new or moved memo names lie in its
// day. Every change runs on the root's write queue (inline when already there).
class AttachmentManager {
public:
    struct ImportResult {
        // The stored name in the day folder: what goes into the memo's attachments.
        QString filename;
        // The name the file had when the user gave it.
        QString originalName;

        bool operator==(const ImportResult &other) const = default;
    };

    class ImportError : public ZaveloError {
    public:
        enum class Kind { copyFailed, fileNotFound, notRegularFile };

        // `reason` is the file system's text, or a fixed message for the user.
        static ImportError copyFailed(const QString &reason);
        static ImportError fileNotFound();
        // The source is a folder, a pipe, a device or a socket: never an attachment.
        static ImportError notRegularFile(const QString &sourcePath, bool isFolder);

        Kind kind() const { return m_kind; }
        bool operator==(const ImportError &other) const
        {
            return m_kind == other.m_kind && message() == other.message();
        }

    private:
        ImportError(Kind kind, QString message);
        Kind m_kind;
    };

    // The text a save stops with when the target day holds another file of the same name.
    static QString differentFileInTargetDayMessage();

    explicit AttachmentManager(DiskPaths paths, StorageClock clock = systemClock());

    // The day folder plus the name; checks nothing.
    QString filePath(const QString &filename, const QDate &day) const;

    // Copies the file into the day folder under a new stored name: 8 upper-case hex
    // digits plus the source's extension in lower case. A recording of the drafts'
    // recordings folder takes the name recordingStoredName() gives it, so that a draft still
    // naming the recording names its copy too; a copy of it already in the day that no memo
    // lists (an import the process did not live to record) is taken as it is.
    // Only a regular file is taken (links followed): anything else throws notRegularFile
    // before anything is made. The copy ends between pieces once `stopped` answers true or
    // the process is asked to stop (nobody would list the copy then): it throws
    // CancellationError and leaves nothing in the day.
    ImportResult importFile(const QString &sourcePath, const QDate &day, const FileKit::StopRequest &stopped = {}) const;

    // The stored name a recording of the drafts' recordings folder is imported under: 8
    // upper-case hex digits of the SHA-1 of its M4A's file name (RecordingFileKit), plus
    // "m4a". Its capture and its M4A both give that name: a draft naming either names the copy.
    static QString recordingStoredName(const QString &recordingPath);

    // Moves the day's file of that name into ".trash/_attachments/<yyyy-MM-dd_HHmmss>/",
    // prefixed with a UUID and "_" when that name is taken there. Nothing happens when the
    // file is not there or the name is not a stored name (it could lead out of the day).
    void deleteFile(const QString &filename, const QDate &day) const;

    // The one removal of attachment files after a memo was saved without them: on the
    // root's write queue, moves each named file of the day that is a stored name and that
    // no memo of the day lists any more to the attachment trash. While the day's listing
    // is unknown (a memo file cannot be read) every file stays. Call it only once the save
    // has succeeded. The future fails with the first move's error (the other names are
    // still tried); it fails with the maintenance error when the root is frozen.
    QFuture<void> trashUnlistedFiles(const QStringList &filenames, const QDate &day) const;

    // Makes every named file present in `destinationDay`, copying it from the day the map
    // gives for it (or `fallbackDay`). Stops at the first failure: an unsafe name or a
    // missing source gives fileNotFound, another file of that name in the destination
    // copyFailed(differentFileInTargetDayMessage()). Files already equal are left alone.
    void preparePendingAttachments(const QStringList &filenames, const QHash<QString, QDate> &sourceDays,
                                   const QDate &fallbackDay, const QDate &destinationDay) const;

private:
    // The recording's stored name when it may be used: free in the day, or held by a copy of
    // the same bytes that no memo of the day lists. On the root's write queue.
    std::optional<QString> usableRecordingName(const QString &sourcePath, const QDate &day) const;

    DiskPaths m_paths;
    StorageClock m_clock;
};
