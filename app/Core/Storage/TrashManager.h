#pragma once

#include "Core/Storage/DayStore.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

class SearchIndex;

// The four things a user does with the trash, as one request and one call that never
// throws. The call goes through the day store's trash, keeps the search index in step
// with the memo files that left or came back, and answers with the trash as it now
// stands: after a failure part-way too, so the caller always sees the true disk.
class TrashManager {
public:
    struct DatedMemo {
        QDate date;
        Memo memo;
    };

    // Moves each memo, from the day beside it, into the trash, in order.
    struct Move {
        QList<DatedMemo> memos;
    };
    // Puts these entries back into their days.
    struct Restore {
        QList<DayStore::TrashEntry> entries;
    };
    // Removes these entries for good, with their versions.
    struct Delete {
        QList<DayStore::TrashEntry> entries;
    };
    // Removes every entry and everything else in the trash folder.
    struct Empty {
    };
    using Operation = std::variant<Move, Restore, Delete, Empty>;

    struct Outcome {
        // The whole trash as listed after the operation.
        QList<DayStore::TrashEntry> entries;
        // For Move: one entry per memo that reached the trash, in request order, made from
        // the request (its date and memo) and the folder name the store returned.
        QList<DayStore::TrashEntry> moved;
        // The user's text of the failure that stopped the operation.
        std::optional<QString> error;
    };

    explicit TrashManager(DayStore dayStore);

    // Carries the request out; `searchIndex` may be null. Blocks until every write it
    // issues has run on the root's queue, so never call it from the main thread.
    Outcome perform(const Operation &operation, SearchIndex *searchIndex);

    QList<DayStore::TrashEntry> listTrash() const;
    void batchRestore(const QList<DayStore::TrashEntry> &entries);
    void batchDelete(const QList<DayStore::TrashEntry> &entries);
    void emptyTrash();

private:
    // Moves memo after memo, stopping at the first failure, which it throws.
    void moveToTrash(const QList<DatedMemo> &memos, SearchIndex *searchIndex,
                     QList<DayStore::TrashEntry> &moved);

    DayStore m_dayStore;
};
