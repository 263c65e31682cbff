/*
 * Carries out one trash request against the day store and answers with the trash as listed
 * afterwards. perform() picks the handler from the variant's alternative; what a handler throws
 * becomes the outcome's error text, and the listing follows either way. Moving and restoring also
 * update a given search index, while deleting and emptying leave it alone.
 */
#include "Core/Storage/TrashManager.h"

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QScopeGuard>
#include <exception>

namespace {
// Merges one lambda per alternative into a single visitor, so std::visit does not compile when an
// Operation alternative has no handler.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Aggregate deduction from the handlers is C++20 that not every compiler implements yet.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;
} // namespace

TrashManager::TrashManager(DayStore dayStore)
    : m_dayStore(std::move(dayStore))
{
}

QList<DayStore::TrashEntry> TrashManager::listTrash() const
{
    return m_dayStore.listTrash();
}

void TrashManager::batchRestore(const QList<DayStore::TrashEntry> &entries)
{
    m_dayStore.restoreTrashEntries(entries);
}

void TrashManager::batchDelete(const QList<DayStore::TrashEntry> &entries)
{
    m_dayStore.deleteTrashEntries(entries);
}

void TrashManager::emptyTrash()
{
    m_dayStore.emptyTrash();
}

void TrashManager::moveToTrash(const QList<DatedMemo> &memos, SearchIndex *searchIndex,
                               QList<DayStore::TrashEntry> &moved)
{
    // `moved` belongs to the caller and so survives a throw: when the second of three memos fails,
    // it holds the first alone and the third is not tried.
    for (const DatedMemo &item : memos) {
        const QString subdir = m_dayStore.trashMemo(item.date, item.memo);
        moved.append({item.date, item.memo, subdir});
        // Reached only once trashMemo() has returned, so a memo whose move threw keeps its index
        // entry.
        if (searchIndex)
            searchIndex->removeMemo(item.date, item.memo.seqNumber);
    }
}

TrashManager::Outcome TrashManager::perform(const Operation &operation, SearchIndex *searchIndex)
{
    Outcome outcome;
    try {
        std::visit(Overloaded{
                       [&](const Move &move) { moveToTrash(move.memos, searchIndex, outcome.moved); },
                       [&](const Restore &restore) {
                           // Restored memos may be back under new numbers: the index is
                           // dropped whether the batch finished or not.
                           const auto refreshIndex = qScopeGuard([searchIndex] {
                               if (searchIndex)
                                   searchIndex->rebuildIndex();
                           });
                           batchRestore(restore.entries);
                       },
                       [&](const Delete &remove) { batchDelete(remove.entries); },
                       [&](const Empty &) { emptyTrash(); },
                   },
                   operation);
    } catch (...) {
        outcome.error = ZaveloError::describe(std::current_exception());
    }
    // Kept apart from the first try, so a failed operation is still followed by a listing.
    try {
        outcome.entries = listTrash();
    } catch (...) {
        // The listing never fails; should memory run out, an empty list is the answer.
    }
    return outcome;
}
