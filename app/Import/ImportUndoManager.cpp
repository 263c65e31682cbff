#include "Import/ImportUndoManager.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Import/ImportTags.h"

#include <algorithm>

namespace {
ImportUndoManager::MemoPredicate importUndoCarrying(const QString &tag)
{
    return [tag](const Memo &memo) { return memo.tags.contains(tag); };
}

// Code-point order, as batch ids are compared.
bool importUndoPrecedes(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}
} // namespace

ImportUndoManager::ImportUndoManager(DayStore dayStore, SearchIndex *searchIndex)
    : m_dayStore(std::move(dayStore)), m_searchIndex(searchIndex)
{
}

void ImportUndoManager::forEachMemo(const std::function<void(const QDate &, const Memo &)> &visit) const
{
    for (const QDate &day : m_dayStore.listAllDates()) {
        // A quit ends the walk between two days; every memo it reached is handled whole.
        CancellationError::throwIfRequested();
        QList<Memo> memos;
        try {
            memos = m_dayStore.listMemos(day);
        } catch (const std::exception &) {
            continue;
        }
        std::sort(memos.begin(), memos.end(), [](const Memo &a, const Memo &b) { return a.seqNumber < b.seqNumber; });
        for (const Memo &memo : std::as_const(memos))
            visit(day, memo);
    }
}

int ImportUndoManager::countMemos(const MemoPredicate &predicate) const
{
    int count = 0;
    forEachMemo([&](const QDate &, const Memo &memo) { count += predicate(memo) ? 1 : 0; });
    return count;
}

std::optional<QString> ImportUndoManager::latestNotesImportBatchTag() const
{
    return latestNotesTag(true);
}

std::optional<QString> ImportUndoManager::latestNotesBatchTag() const
{
    return latestNotesTag(false);
}

std::optional<QString> ImportUndoManager::latestNotesTag(bool importTagWithoutBatch) const
{
    std::optional<QString> latest;
    bool sawImport = false;
    forEachMemo([&](const QDate &, const Memo &memo) {
        if (!memo.tags.contains(ImportTags::notes))
            return;
        sawImport = true;
        for (const QString &tag : memo.tags) {
            if (tag.startsWith(ImportTags::notesBatchPrefix) && (!latest || importUndoPrecedes(*latest, tag)))
                latest = tag;
        }
    });
    if (!latest && sawImport && importTagWithoutBatch)
        return ImportTags::notes;
    return latest;
}

int ImportUndoManager::countLatestNotesImport() const
{
    const std::optional<QString> tag = latestNotesImportBatchTag();
    return tag ? countMemos(importUndoCarrying(*tag)) : 0;
}

int ImportUndoManager::countLatestNotesBatch() const
{
    const std::optional<QString> tag = latestNotesBatchTag();
    return tag ? countMemos(importUndoCarrying(*tag)) : 0;
}

int ImportUndoManager::countFlomoImports() const
{
    return countMemos(importUndoCarrying(ImportTags::flomo));
}

ImportUndoManager::Outcome ImportUndoManager::undoFlomoImport() const
{
    return trashMemos(importUndoCarrying(ImportTags::flomo));
}

ImportUndoManager::Outcome ImportUndoManager::undoLatestNotesImport() const
{
    const std::optional<QString> tag = latestNotesImportBatchTag();
    return tag ? trashMemos(importUndoCarrying(*tag)) : Outcome{};
}

ImportUndoManager::Outcome ImportUndoManager::undoLatestNotesBatch() const
{
    const std::optional<QString> tag = latestNotesBatchTag();
    return tag ? trashMemos(importUndoCarrying(*tag)) : Outcome{};
}

ImportUndoManager::Outcome ImportUndoManager::trashMemos(const MemoPredicate &predicate) const
{
    Outcome outcome;
    forEachMemo([&](const QDate &day, const Memo &memo) {
        if (!predicate(memo))
            return;
        try {
            m_dayStore.trashMemo(day, memo);
        } catch (const std::exception &error) {
            ++outcome.failed;
            qCCritical(Logger::importer).noquote()
                << Logger::withPrivate(u"撤销导入：无法移入回收站 %1", QString::fromUtf8(error.what()));
            return;
        }
        if (m_searchIndex)
            m_searchIndex->removeMemo(day, memo.seqNumber);
        ++outcome.moved;
    });
    return outcome;
}
