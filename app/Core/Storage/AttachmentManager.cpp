/*
 * Copies files into day folders, moves them to the attachment trash and brings a memo's files into
 * the day it is saved to. Each change makes its checks and its file work inside one write of the
 * root's coordinator, so no other coordinated write comes between a check and the move or copy
 * that relies on it. An import settles the stored name first and copies afterwards. Removing
 * unlisted files reads the day's listing again and passes each remaining name to deleteFile(),
 * whose own write is nested in the outer one.
 */
#include "Core/Storage/AttachmentManager.h"

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QUuid>

namespace {

// `base` with the extension of `sourcePath` in lower case, when it has one.
QString withExtensionOf(QString base, const QString &sourcePath)
{
    // A source without an extension gets the bare base, with no trailing dot.
    const QString extension = PathKit::pathExtension(sourcePath);
    if (!extension.isEmpty())
        base += QLatin1Char('.') + extension.toLower();
    return base;
}

// Takes the first 8 digits of a random UUID, so "photo.JPG" may become "3F2A91BC.jpg". Whether the
// name is free is not asked here; the copy in importFile() does not replace an existing file.
QString newStoredName(const QString &sourcePath)
{
    return withExtensionOf(QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper(), sourcePath);
}

} // namespace

AttachmentManager::ImportError::ImportError(Kind kind, QString message)
    : ZaveloError(std::move(message))
    , m_kind(kind)
{
}

AttachmentManager::ImportError AttachmentManager::ImportError::copyFailed(const QString &reason)
{
    return {Kind::copyFailed, reason};
}

AttachmentManager::ImportError AttachmentManager::ImportError::fileNotFound()
{
    return {Kind::fileNotFound, QStringLiteral("找不到附件文件")};
}

AttachmentManager::ImportError AttachmentManager::ImportError::notRegularFile(const QString &sourcePath, bool isFolder)
{
    const QString name = PathKit::lastPathComponent(sourcePath);
    return {Kind::notRegularFile, isFolder ? QStringLiteral("“%1”是文件夹，不能作为附件").arg(name)
                                           : QStringLiteral("“%1”不是普通文件（管道、设备或套接字），不能作为附件").arg(name)};
}

QString AttachmentManager::differentFileInTargetDayMessage()
{
    return QStringLiteral("目标日期有同名的不同附件，已停止保存");
}

AttachmentManager::AttachmentManager(DiskPaths paths, StorageClock clock)
    : m_paths(std::move(paths))
    , m_clock(std::move(clock))
{
}

QString AttachmentManager::filePath(const QString &filename, const QDate &day) const
{
    return m_paths.attachmentDir(day) + QLatin1Char('/') + filename;
}

AttachmentManager::ImportResult AttachmentManager::importFile(const QString &sourcePath, const QDate &day,
                                                              const FileKit::StopRequest &stopped) const
{
    // One question for both reasons to stop. An empty `stopped` is tested first, since calling an
    // empty std::function throws.
    const FileKit::StopRequest stopping = [stopped] { return ProcessStop::isRequested() || (stopped && stopped()); };
    return DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        // Asked once the write has begun, so a stop that came while the import waited its turn
        // ends it before a folder is made.
        if (stopping())
            throw CancellationError();
        // Asked without opening: a named pipe would hold the opening thread.
        const std::optional<FileKit::EntryKind> kind = RootFiles::kindAt(sourcePath);
        if (!kind)
            throw ImportError::fileNotFound();
        if (*kind != FileKit::EntryKind::file)
            throw ImportError::notRegularFile(sourcePath, *kind == FileKit::EntryKind::folder);
        // Comes before makePath, so a day that may not be changed gets no new folder.
        MemoStore::requireChangeableDay(m_paths, day);
        const RootFiles files(m_paths.rootPath());
        files.makePath(m_paths.attachmentDir(day));

        const std::optional<QString> recordingName = usableRecordingName(sourcePath, day);
        const ImportResult result{recordingName.value_or(newStoredName(sourcePath)),
                                  PathKit::lastPathComponent(sourcePath)};
        const QString destination = filePath(result.filename, day);
        // usableRecordingName() has already compared the bytes and the day's listing, so a file
        // under this name is the recording's own copy. Copying again would fail on the taken name.
        if (recordingName && FileKit::exists(destination))
            return result; // the recording's earlier copy
        // Only file system errors are turned into copyFailed; a CancellationError passes through,
        // so callers can tell a stop from a failure.
        try {
            files.copyNoReplace(sourcePath, destination, stopping);
        } catch (const FileError &error) {
            throw ImportError::copyFailed(error.message());
        }
        return result;
    });
}

QString AttachmentManager::recordingStoredName(const QString &recordingPath)
{
    const QString m4a = RecordingFileKit::m4aPath(recordingPath);
    // Hashes the file name alone, neither folder nor content, so importing a recording again gives
    // the same name. The 8 hex digits are the first 4 bytes of the digest.
    const QByteArray digest = QCryptographicHash::hash(PathKit::lastPathComponent(m4a).toUtf8(), QCryptographicHash::Sha1);
    return withExtensionOf(QString::fromLatin1(digest.toHex().left(8)).toUpper(), m4a);
}

// Nothing means that importFile() falls back to a fresh random name, so a recording whose own name
// is unusable is still imported.
std::optional<QString> AttachmentManager::usableRecordingName(const QString &sourcePath, const QDate &day) const
{
    if (!DraftStore(m_paths).isRecordingPath(sourcePath))
        return std::nullopt;
    const QString name = recordingStoredName(sourcePath);
    const QString destination = filePath(name, day);
    if (!FileKit::exists(destination))
        return name;
    // Another file of that name, or one a memo already lists, keeps its name to itself.
    if (!FileKit::isRegularFile(destination) || !RootFiles(m_paths.rootPath()).sameContent(sourcePath, destination))
        return std::nullopt;
    // An unknown listing counts as listed: sharing a file that a memo may already own would let
    // the removal of one memo's attachment take the other's.
    const std::optional<QSet<QString>> listed = DayStore(m_paths, m_clock).attachmentsListedInDay(day);
    if (!listed || listed->contains(name))
        return std::nullopt;
    return name;
}

void AttachmentManager::deleteFile(const QString &filename, const QDate &day) const
{
    DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        if (!VersionStore::isSafeFilename(filename))
            return;
        const QString source = filePath(filename, day);
        if (!FileKit::exists(source))
            return;
        // Checked before the trash folder is made: nothing changes for a refused file.
        MemoStore::requireChangeableDay(m_paths, day);
        const RootFiles files(m_paths.rootPath());
        const QString folder = m_paths.trashDir() + QStringLiteral("/_attachments/")
            + DateFormatters::fileNameTimestamp().string(m_clock());
        files.makePath(folder);
        // Two removals of one stored name within a second keep both files.
        if (!files.moveIfFree(source, folder + QLatin1Char('/') + filename))
            files.moveNoReplace(source, folder + QLatin1Char('/') + TextKit::newUuidText() + QLatin1Char('_') + filename);
    });
}

QFuture<void> AttachmentManager::trashUnlistedFiles(const QStringList &filenames, const QDate &day) const
{
    // Duplicates are dropped, so each name is tried once.
    QStringList names;
    for (const QString &name : filenames) {
        if (VersionStore::isSafeFilename(name) && !names.contains(name))
            names.append(name);
    }
    // The worker waits for the root's queue, so the caller's thread never does.
    return Background::run([manager = *this, names, day] {
        // The worker holds its own copies of the manager, the names and the day, so the caller's
        // AttachmentManager may be gone by now.
        DataWriteCoordinator::shared(manager.m_paths.rootPath()).write([&] {
            std::optional<QSet<QString>> stillListed;
            try {
                stillListed = DayStore(manager.m_paths, manager.m_clock).attachmentsListedInDay(day);
            } catch (const std::exception &) {
            }
            // Unset both when the listing threw and when it came back empty; either way the future
            // finishes without an error and no file moves.
            if (!stillListed)
                return;
            std::exception_ptr firstFailure;
            for (const QString &name : names) {
                // A memo saved since the caller made its list may name the file again, so the
                // listing read inside this write decides.
                if (stillListed->contains(name))
                    continue;
                try {
                    manager.deleteFile(name, day);
                } catch (...) {
                    if (!firstFailure)
                        firstFailure = std::current_exception();
                }
            }
            // Rethrown only after the loop, so one file that cannot be moved does not keep the
            // others in the day.
            if (firstFailure)
                std::rethrow_exception(firstFailure);
        });
    });
}

// Works through the names in order and undoes nothing: for [a, b] with b missing, a is already
// copied when fileNotFound is thrown. Calling again is possible, because equal files in the
// destination are passed over.
void AttachmentManager::preparePendingAttachments(const QStringList &filenames, const QHash<QString, QDate> &sourceDays,
                                                  const QDate &fallbackDay, const QDate &destinationDay) const
{
    DataWriteCoordinator::shared(m_paths.rootPath()).write([&] {
        const RootFiles files(m_paths.rootPath());
        for (const QString &name : filenames) {
            if (!VersionStore::isSafeFilename(name))
                throw ImportError::fileNotFound();
            // A name the map lacks is looked for in fallbackDay: with only a in the map, a comes
            // from its mapped day and b from the fallback.
            const QString source = filePath(name, sourceDays.value(name, fallbackDay));
            const QString destination = filePath(name, destinationDay);
            // Stands before the same-day test, so a file missing from the destination day itself
            // is noticed too.
            if (!FileKit::isRegularFile(source))
                throw ImportError::fileNotFound();
            if (QDir::cleanPath(source) == QDir::cleanPath(destination))
                continue;
            // Reached only for a file that comes from another day; names already in place need no
            // changeable day.
            MemoStore::requireChangeableDay(m_paths, destinationDay);
            files.makePath(m_paths.attachmentDir(destinationDay));
            if (FileKit::exists(destination)) {
                if (files.sameContent(source, destination))
                    continue;
                throw ImportError::copyFailed(differentFileInTargetDayMessage());
            }
            files.copyNoReplace(source, destination);
        }
    });
}
