#pragma once

#include "Core/Storage/AttachmentStorage.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/DiskSpace.h"
#include "Core/Storage/StorageClock.h"
#include "Import/FlomoImportedMemo.h"
#include "Import/ImportPreviewSummary.h"
#include "Import/MediaReadBudget.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>

class AttachmentSaveNote;
class FlomoExport;
class FlomoMediaSource;

// Previews and imports a flomo export (a page file or a ZIP archive) into the data root.
// A memo whose trimmed body is already stored on its day is skipped, except that a stored
// twin without attachments gets the export's media. Every change is one job of the root's
// write queue. Blocking: call it off the main thread.
//
// Media the read budget admits are read whole; larger ones (a video) are copied to their
// place in pieces. Each is stored only when the disk keeps room for it and the spare
// after it; one that is not stored leaves its memo without it and is named in the result
// with the reason. Both operations stop when the process quits (CancellationError): the
// preview at once, the import between two memos or inside a media file being copied,
// never leaving a memo without the media it was written with or a file no memo lists. The
// media of a memo are noted before they are saved (AttachmentSaveNote), so a process that
// dies before the memo is written leaves nothing unlisted after the next start.
class FlomoImporter {
public:
    struct Result {
        int memosImported = 0;
        // Days that got a new memo or whose stored memo got attachments.
        int daysAffected = 0;
        int attachmentsImported = 0;
        // Distinct references whose file was not found, over the memos whose media were
        // processed.
        int attachmentsMissing = 0;
        // Why each distinct reference whose file the export holds was not stored (damaged,
        // refused for what it would unpack to, no room on the disk for it, or its write
        // failed), naming the file, by reference.
        QStringList unreadableMedia{};

        bool operator==(const Result &) const = default;
    };

    // The room on the disk that holds a folder.
    using FreeSpace = std::function<DiskSpace(const QString &folder)>;
    // What a stored media file must leave free on the disk: room for the memos and drafts
    // written after it.
    static constexpr qint64 spareDiskBytes = qint64(64) << 20;

    explicit FlomoImporter(DiskPaths paths, StorageClock clock = systemClock(), MediaReadBudget::Limits limits = {},
                           FreeSpace freeSpace = &DiskSpace::at);

    // Writes nothing. Throws FlomoImportError, a file error or CancellationError.
    ImportPreviewSummary previewFromPath(const QString &path) const;
    // Throws FlomoImportError, a file error, the write error that stopped it or
    // CancellationError; what was written before stays.
    Result importFromPath(const QString &path) const;

private:
    // What became of one reference's file: its stored name, or why it was not stored;
    // neither when the export does not hold it.
    struct MediaOutcome {
        std::optional<QString> name{};
        std::optional<QString> whyNotStored{};
    };

    // The trimmed body in NFC: bodies compare under canonical equivalence.
    static QString bodyKey(const QString &body);
    QList<FlomoImportedMemo> readMemos(const FlomoExport &source) const;
    // The day's stored memos by body key; the higher number wins a shared key.
    QHash<QString, Memo> storedByBody(const QDate &day) const;
    // Saves each reference's file as an attachment of the day, in order, each name noted in
    // `note` first; a reference without a file joins `missing`, one whose file was not
    // stored `notStored` with the reason. A quit in the middle removes what it saved.
    QStringList saveMedia(const QStringList &references, FlomoMediaSource &media, const QDate &day,
                          AttachmentSaveNote &note, QSet<QString> &missing, QMap<QString, QString> &notStored) const;
    MediaOutcome saveOne(const QString &reference, FlomoMediaSource &media, const QString &folder,
                         const AttachmentStorage::BeforeWrite &noteName) const;
    // Why a file of `size` bytes is not stored, when the disk lacks room for it and the spare.
    std::optional<QString> noRoomFor(const QString &reference, qint64 size) const;
    // The outcome of a write that gave `name` (nothing: the write failed).
    static MediaOutcome written(const QString &reference, const std::optional<QString> &name);
    // Copies a file too large to read whole, in pieces; `whole` tells whether the export
    // held it whole. Nothing when it is not stored.
    std::optional<QString> copyInPieces(const QString &reference, FlomoMediaSource &media, const QString &folder,
                                        const AttachmentStorage::BeforeWrite &noteName, bool &whole) const;

    DiskPaths m_paths;
    StorageClock m_clock;
    MediaReadBudget::Limits m_limits;
    FreeSpace m_freeSpace;
    mutable DayStore m_dayStore;
};
