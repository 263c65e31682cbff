#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DayStore.h"

#include <QString>
#include <functional>
#include <optional>

class SearchIndex;

// Takes imports back into the trash: every flomo import at once, or the latest Notes
// import batch (again: the one before it). Finds the memos by their provenance tags on
// disk each time and keeps no state. Blocking: call it off the main thread.
class ImportUndoManager {
public:
    struct Outcome {
        int moved = 0;
        // Matching memos that could not be moved (frozen writes, a file changed meanwhile).
        int failed = 0;

        bool operator==(const Outcome &) const = default;
    };
    using MemoPredicate = std::function<bool(const Memo &)>;

    // `searchIndex` may be null; when given, it must outlive the manager and every moved
    // memo leaves it.
    ImportUndoManager(DayStore dayStore, SearchIndex *searchIndex);

    // Every walk of all days below ends between two days at a quit, with CancellationError.

    // Memos of all days that satisfy the predicate; a day that cannot be listed counts as
    // empty.
    int countMemos(const MemoPredicate &predicate) const;
    // The greatest batch tag on a memo of a Notes import; "_notes_import" itself when such
    // memos carry none; nothing when there are none.
    std::optional<QString> latestNotesImportBatchTag() const;
    int countLatestNotesImport() const;
    int countFlomoImports() const;

    Outcome undoFlomoImport() const;
    Outcome undoLatestNotesImport() const;

    // The same for the latest batch only, as the settings' undo takes Notes imports back:
    // without a batch tag in use there is no latest batch, and nothing is counted or moved
    // (memos imported without one are never swept into the trash together).
    std::optional<QString> latestNotesBatchTag() const;
    int countLatestNotesBatch() const;
    Outcome undoLatestNotesBatch() const;

private:
    std::optional<QString> latestNotesTag(bool importTagWithoutBatch) const;
    void forEachMemo(const std::function<void(const QDate &, const Memo &)> &visit) const;
    Outcome trashMemos(const MemoPredicate &predicate) const;

    mutable DayStore m_dayStore;
    SearchIndex *m_searchIndex;
};
