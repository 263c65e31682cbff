#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/StorageClock.h"

#include <QDate>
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
class DayStore {
public:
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
    };

    // A day whose numbers are used up to the largest a memo number can hold.
    class SequenceExhausted : public ZaveloError {
    public:
        SequenceExhausted();
    };

    explicit DayStore(DiskPaths paths, StorageClock clock = systemClock());

    const DiskPaths &paths() const { return m_paths; }
    const MemoStore &memoStore() const { return m_memoStore; }

    // Days whose folder holds at least one ".md" entry, ascending. Never throws.
    QList<QDate> listAllDates() const;
    // The day's memos, highest number first. A file that cannot be read or parsed is
    // logged and left out (never rewritten). Throws when the day folder is unreadable.
    QList<Memo> listMemos(const QDate &day) const;
    // One more than the largest memo number in the day folder (files of outside writers
    // included); 1 for a missing or unreadable folder. Throws SequenceExhausted when the
    // largest number is already the largest a memo can have.
    int nextSeqNumber(const QDate &day) const;

    // Writes a new memo under the day's next number and returns it.
    Memo createMemo(const QDate &day, const NewMemo &content);

    // The update check before `memo` replaces the file of its number: no file gives
    // missingMemo, a file of another identity identityChanged, a file that differs from
    // `expected` (when given) conflict. A file that cannot be read or parsed throws that
    // error. Nothing is written.
    void validateUpdate(const Memo &memo, const QDate &day, const std::optional<Memo> &expected) const;
    // The update check, then the write; keeps no version.
    void updateMemo(const Memo &memo, const QDate &day, const std::optional<Memo> &expected);
    // The update check, then the replaced state kept as a version, then the write.
    void commitMemo(const Memo &memo, const QDate &day, const std::optional<Memo> &expected);
    // Removes the memo (it must still be stored exactly as given) and the attachment
    // files that no other memo of the day lists. Bypasses the trash.
    void deleteMemo(const QDate &day, const Memo &memo);
    // Moves the memo to the next free number of `to`, copying its attachments there; the
    // old day's copies no other memo there lists go to the attachment trash. Returns the
    // memo as it now stands in `to`.
    Memo moveMemo(const Memo &memo, const QDate &from, const QDate &to);

    // Removes legacy colour spans (<span style="color: #RRGGBB">…</span>, nested ones too)
    // from every memo body with a plain update; returns the number of memos changed.
    // `isCancelled` is asked once per day.
    int cleanLegacyColorSpans(const std::function<bool()> &isCancelled = {});

private:
    struct DayListing {
        QList<Memo> memos; // in folder order, each number once
        bool complete = true; // false when a memo file could not be read
    };

    // Memo numbers of the ".md" entries of a day folder, each once, in the folder's order
    // (5.md and 005.md both name 5). Throws when the folder cannot be listed.
    QList<int> memoNumbersInFolder(const QDate &day) const;
    // Reads every memo of the day; an unreadable file is logged and left out.
    DayListing readDay(const QDate &day) const;
    // The attachment names the day's memos list, or nothing when a memo of the day could
    // not be read (its list is unknown, so no file may be taken away).
    std::optional<QSet<QString>> attachmentsListedInDay(const QDate &day) const;

    DataWriteCoordinator &writes() const;

    DiskPaths m_paths;
    MemoStore m_memoStore;
    StorageClock m_clock;
};
