#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/DayFolderReader.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/StorageClock.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <functional>
#include <optional>

class DataWriteCoordinator;

// Days and their memos over one data root: which days hold memos, which memos a day
// holds, the numbering of new memos, and every memo change that takes more than one file
// step or must be checked against the disk first.
//
// Every changing operation runs whole as one job of the root's write queue, so no other
// writer of the root runs in between. Listings and the update check take no lock: they
// rely on memo files being replaced atomically. validateUpdate() and nextSeqNumber() are
// meant to be called from inside the caller's own queue job, right before the write they
// guard; outside it their answer can be stale at once.
//
// The trash lies in ".trash": one entry folder per trashed memo ("yyyy-MM-dd_%03d", with a
// suffix when that name is taken) holding "memo.md" (the memo file as it was), "meta.txt"
// ("yyyy-MM-dd,<number>") and "attachments/". An entry is put together under a hidden
// name and renamed into place whole, so a half-made entry is never listed. Folders of the
// trash never name anything: the listing reads "meta.txt".
//
// A process can die between any two file steps. What it leaves (a hidden half-made trash
// entry, an entry a restore did not finish, a memo in two days) is finished by
// finishInterruptedWrites() at the next start, so every memo ends up listed once: in its
// day or in the trash.
class DayStore {
public:
    // One memo in the trash. Its identity is trashSubdir, unique within the trash.
    struct TrashEntry {
        QDate originalDate;
        // As stored in the entry; seqNumber comes from "meta.txt".
        Memo memo;
        // The entry folder's name inside ".trash".
        QString trashSubdir;
        // When the memo was trashed: the modification time of "meta.txt", written last.
        // Null for an entry not read from the trash. Not part of the entry's equality.
        QDateTime trashedAt{};

        const QString &id() const { return trashSubdir; }
        bool operator==(const TrashEntry &other) const
        {
            return originalDate == other.originalDate && memo == other.memo && trashSubdir == other.trashSubdir;
        }
    };

    // What a new memo is made of; the store adds identity, number, times and schema.
    struct NewMemo {
        QString body{};
        QStringList tags{};
        std::optional<qint64> mood{};
        QStringList attachments{};
        // "HH:mm"; the present time of day when absent.
        std::optional<QString> time{};
        QString source = QStringLiteral("zavelo");
        std::optional<QString> sourceId{};
        TextMap originalNames{};
        TranscriptMap audioTranscripts{};
        // The identity given before the write, so its sender can find the memo on disk;
        // a new one when absent.
        std::optional<QString> memoId{};
    };

    // What finishInterruptedWrites() found and finished.
    struct Recovery {
        // Trash entries completed, made listable again or emptied by a finished restore.
        int trashEntries = 0;
        // Moves finished: the copy left in the old day removed.
        int moves = 0;

        bool changed() const { return trashEntries > 0 || moves > 0; }
        bool operator==(const Recovery &) const = default;
    };

    // A day whose numbers are used up to the largest a memo number can hold.
    class SequenceExhausted : public ZaveloError {
    public:
        SequenceExhausted();
    };

    // A day folder that exists but cannot be listed (no permission to read it): a memo
    // written there would show nowhere.
    class UnreadableDay : public ZaveloError {
    public:
        explicit UnreadableDay(const QDate &day);
    };

    explicit DayStore(DiskPaths paths, StorageClock clock = systemClock());

    const DiskPaths &paths() const { return m_paths; }
    const MemoStore &memoStore() const { return m_memoStore; }

    // Days whose folder holds at least one ".md" entry, ascending. Throws only
    // CancellationError, when the calling thread's work is asked to stop (a quit) between
    // two days.
    QList<QDate> listAllDates() const;
    // Every entry of the root named as a day, ascending, without looking inside: for
    // callers that list each folder anyway. Never throws.
    QList<QDate> listDayFolders() const;
    // The day folders that exist but cannot be listed, ascending: listAllDates() leaves
    // them out, so their memos show nowhere until the folder can be read again. Throws
    // only CancellationError, as listAllDates() does.
    QList<QDate> listUnreadableDays() const;
    // The day folders that are links whose memos are listed and shown, but every change of
    // the day (a new, edited, moved, trashed or restored memo, an attachment) is refused
    // (MemoStore::dayTakesNoChanges()), each list ascending.
    struct UnchangeableDays {
        // Links out of the root: FileError::dayOutsideRoot().
        QList<QDate> outsideRoot;
        // Links to a folder of the root that is not the day's alone:
        // FileError::dayLinkedWithinRoot().
        QList<QDate> withinRoot;
    };
    // The root is listed once. Never throws.
    UnchangeableDays listUnchangeableDays() const;
    // The days that show, through a link, a folder another day shows first
    // (RootDayLinks::repeatingDays()): their memos are that day's files under a second
    // date. The root is listed once. Never throws.
    QSet<QDate> listRepeatingDays() const;
    // The day's memos, highest number first: the memo of a number's own file (005.md) once
    // for each ".md" entry whose name reads as that number, so 5.md beside 005.md lists it
    // twice. A file that cannot be read or parsed is logged and left out (never
    // rewritten). Throws when the day folder is unreadable.
    QList<Memo> listMemos(const QDate &day) const;
    // listMemos() with each number once: for views whose rows are keyed by day and number.
    QList<Memo> listMemosOncePerNumber(const QDate &day) const;
    // One more than the largest memo number in the day folder (files of outside writers
    // included); 1 for a missing folder. Throws UnreadableDay when the folder exists but
    // cannot be listed, SequenceExhausted when the largest number is already the largest
    // a memo can have.
    int nextSeqNumber(const QDate &day) const;

    // Whether a write proves that its memo landed: the file, read back right after it was
    // written, must be there and carry the memo's identity (missingMemo, identityChanged or
    // the read's own error otherwise). It is read from the day folder the write opened, so a
    // day's path changed meanwhile (a folder swapped for a link) hides no memo written.
    enum class ReadBack { no, yes };

    // Writes a new memo under the day's next number (the one after, should another process
    // take it meanwhile) and returns it. Never replaces a file.
    Memo createMemo(const QDate &day, const NewMemo &content, ReadBack readBack = ReadBack::no);

    // The update check before `memo` replaces the file of its number: no file gives
    // missingMemo, a file of another identity identityChanged, a file that differs from
    // `expected` (when given) conflict. A file without an identity passes the identity
    // step; an empty one is an identity, which only a write started from exactly that file
    // may replace by a real one. A file that cannot be read or parsed throws that error.
    // Nothing is written.
    void validateUpdate(const Memo &memo, const QDate &day, const std::optional<Memo> &expected) const;
    // The update check, then the write; keeps no version.
    void updateMemo(const Memo &memo, const QDate &day, const std::optional<Memo> &expected);
    // The update check, then the replaced state kept as a version, then the write.
    void commitMemo(const Memo &memo, const QDate &day, const std::optional<Memo> &expected,
                    ReadBack readBack = ReadBack::no);
    // Removes the memo (it must still be stored exactly as given) and the attachment
    // files that no other memo of the day lists. Bypasses the trash.
    void deleteMemo(const QDate &day, const Memo &memo);
    // Moves the memo to the next free number of `to` (never replacing a file), copying its attachments there; the
    // old day's copies no other memo there lists go to the attachment trash. Returns the
    // memo as it now stands in `to`.
    Memo moveMemo(const Memo &memo, const QDate &from, const QDate &to);

    // Removes legacy colour spans (<span style="color: #RRGGBB">…</span>, nested ones too)
    // from every memo body with a plain update; returns the number of memos changed.
    // `isCancelled` is asked once per day.
    int cleanLegacyColorSpans(const std::function<bool()> &isCancelled = {});

    // Moves the memo (it must still be stored exactly as given) and its attachments into a
    // new trash entry and returns the entry's folder name. A file another memo of the day
    // still lists is copied, not moved, so that memo keeps it.
    QString trashMemo(const QDate &day, const Memo &memo);
    // Every readable entry, latest memo time first ("HH:mm" as text, stable). Never throws.
    QList<TrashEntry> listTrash() const;
    // Puts the memo back under its old number (or the day's next free one, keeping its
    // identity) with its attachments, and removes the entry. A day file of the same name
    // is never replaced; a different file of the entry that had to stay behind keeps the
    // entry folder (unlisted) so nothing is lost.
    void restoreMemo(const TrashEntry &entry);
    // restoreMemo() for each, in order, as one job; stops at the first failure.
    void restoreTrashEntries(const QList<TrashEntry> &entries);
    // For each, in order, as one job: the memo's versions, then the entry folder. A quit
    // stops it between two entries (CancellationError); the rest stay whole.
    void deleteTrashEntries(const QList<TrashEntry> &entries);
    // deleteTrashEntries() of every listed entry, then the whole ".trash" folder.
    void emptyTrash();

    // Finishes the writes a process that died left half done, as one job of the write queue:
    // a trash move (the hidden entry is completed and put in place, or removed when the memo
    // never left its day; an entry an earlier build left without "meta.txt" gets one from
    // its folder name), a restore (the attachments it left go back, the emptied entry goes)
    // and a move (when both days hold the memo and the two are the same apart from the day,
    // the old day's copy goes; differing copies are logged and both kept). Call it at start,
    // before anything else writes, while this process holds the root (DataRootLock). Never
    // throws: what fails is logged and stays for the next start.
    Recovery finishInterruptedWrites();

    // The attachment names the day's memos list, or nothing when a memo of the day could
    // not be read (its list is unknown, so no file may be taken away). Throws when the
    // day folder cannot be listed; call it inside the root's write queue.
    std::optional<QSet<QString>> attachmentsListedInDay(const QDate &day) const;

private:
    using DayListing = DayFolderReader::Listing;

    // Memo numbers of the ".md" entries of a day folder, each once, in the folder's order
    // (5.md and 005.md both name 5). Throws when the folder cannot be listed.
    QList<int> memoNumbersInFolder(const QDate &day) const;
    // memoNumbersInFolder() of a day a memo is about to be written into: none for a missing
    // folder; throws UnreadableDay when the folder exists but cannot be listed.
    QList<int> memoNumbersOfTargetDay(const QDate &day) const;
    // Reads every memo of the day; an unreadable file is logged and left out.
    DayListing readDay(const QDate &day) const;

    DataWriteCoordinator &writes() const;
    // Writes `memo` as a new file of the day under its seqNumber, or the first free number
    // after it, and returns it as written.
    Memo writeNewMemo(Memo memo, const QDate &day, ReadBack readBack = ReadBack::no) const;
    // The update check's verdict on `stored`, the file of the memo's number as read.
    static void validateStored(const std::optional<Memo> &stored, const Memo &memo,
                               const std::optional<Memo> &expected);
    // What a write of `memo` runs once its file is written: the read-back when asked for.
    static MemoStore::AfterWrite afterWrite(const Memo &memo, ReadBack readBack);

    // A name not yet taken inside ".trash", as a whole or a half-made entry: `baseName`
    // itself, else the name with a timestamp and a counter, else with a UUID.
    QString uniqueTrashSubdir(const QString &baseName) const;
    bool isFreeTrashSubdir(const QString &name) const;
    // The attachment files of a memo that left `day` and that no memo still there lists
    // go to the attachment trash.
    void releaseAttachments(const QDate &day, const QStringList &names) const;
    // Puts a memo whose trash move failed after it left its day back from the hidden entry
    // `pending`, under its number when free (else the day's next), with its attachments,
    // and removes the entry. Never throws: what fails leaves the entry to the next start.
    void undoTrashMove(const QString &pending, const QDate &day, int seqNumber) const;

    void finishTrashEntries(Recovery &recovery) const;
    void finishTrashEntry(const QString &name, Recovery &recovery) const;
    // Whether a file of the entry's attachments folder could go back into the day.
    bool hasReturnableAttachment(const QDate &day, const QString &folder) const;
    // The attachments the entry's memo lists that are still in the day join the entry.
    void takeRemainingAttachments(const QString &folder, const QDate &day) const;
    // Each move noted in ".meta" that a process left unfinished; `journal` is one note.
    void finishMoves(Recovery &recovery) const;
    void finishMove(const QString &journal, Recovery &recovery) const;
    // Returns whether the old day's copy was removed.
    bool finishMove(const QDate &from, int seqNumber, const QDate &to, const QString &memoId) const;
    // Attachment copies a move made in `to` for a memo it never wrote there.
    void takeBackAttachmentCopies(const Memo &memo, const QDate &from, const QDate &to) const;
    // Puts the day's attachment files of a memo that is leaving the day into `folder`:
    // moved when no other memo of the day lists them, copied otherwise.
    void takeAttachments(const QDate &day, const QStringList &names, const QString &folder) const;
    // Brings an entry's attachment files back into the day; returns whether the entry holds
    // a file that could not come back and differs from the day's file of that name.
    bool returnAttachments(const QDate &day, const QString &folder) const;
    void deleteVersions(const QDate &day, const Memo &memo) const;
    void deleteTrashEntry(const TrashEntry &entry) const;

    DiskPaths m_paths;
    MemoStore m_memoStore;
    // Every file step of the store: reads follow links, changes never leave the root.
    RootFiles m_files;
    StorageClock m_clock;
};
