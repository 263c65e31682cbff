/*
 * Holds the loaded notes and derives the visible list, tag counts and summary from them in
 * recompute(), which runs after a change to any of its inputs. Loading and deleting run as jobs on
 * the executor, and their continuations alone bring the results back into the members. A
 * generation number ties each load to its result, and a set of deleted ids bridges a deletion and
 * a load that overlap. Selection is no input to recompute() and has its own signal.
 */
#include "Import/Dedao/DedaoLibraryModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/Search/TimelineQueryStore.h"
#include "Import/Dedao/DedaoNoteConverter.h"

#include <QHash>
#include <algorithm>

namespace {
const QString DedaoLibraryModelRootPrefix = DedaoNoteConverter::rootTag + QLatin1Char('/');

// Matches the tag itself and anything below it: "a/b" matches "a/b" and "a/b/c", but not "a/bc",
// because the prefix ends in a slash.
bool DedaoLibraryModelHasTag(const Memo &memo, const QString &tag)
{
    const QString prefix = tag + QLatin1Char('/');
    return std::any_of(memo.tags.cbegin(), memo.tags.cend(),
                       [&](const QString &candidate) { return candidate == tag || candidate.startsWith(prefix); });
}
} // namespace

QString DedaoLibraryModel::Item::id() const
{
    if (memo.memoId)
        return *memo.memoId;
    return memo.id.toString(QUuid::WithoutBraces);
}

DedaoLibraryModel::DedaoLibraryModel(DayStore dayStore, SearchIndex &searchIndex, ErrorReporter reportError,
                                     WorkExecutor &executor, QObject *parent)
    : QObject(parent), m_dayStore(std::move(dayStore)), m_searchIndex(searchIndex),
      m_reportError(std::move(reportError)), m_executor(executor)
{
    recompute();
}

std::optional<DedaoLibraryModel::Item> DedaoLibraryModel::selectedItem() const
{
    if (!m_selectedItemId)
        return std::nullopt;
    // The filtered list holds copies from m_items, so the second pass matters only when the query
    // or tag hides the selected item; the selection then still resolves.
    for (const QList<Item> *list : {&m_filteredItems, &m_items})
        for (const Item &item : *list)
            if (item.id() == *m_selectedItemId)
                return item;
    return std::nullopt;
}

std::optional<QString> DedaoLibraryModel::highlightKeyword() const
{
    if (TextKit::isBlank(m_query))
        return std::nullopt;
    return m_query;
}

void DedaoLibraryModel::reset()
{
    ++m_loadGeneration; // a load still running no longer counts
    m_items.clear();
    m_deletedDuringLoad.clear();
    // No load is started here; the loading state lasts until a later loadItems() call finishes.
    m_isLoading = true;
    m_query.clear();
    m_selectedTag.reset();
    m_selectedItemId.reset();
    recompute();
    Q_EMIT queryChanged();
    Q_EMIT selectionChanged();
}

void DedaoLibraryModel::loadItems()
{
    const quint64 generation = ++m_loadGeneration;
    // After construction or reset() the flag is already set and the summary already shows loading,
    // so a recompute would change nothing.
    if (!m_isLoading) {
        m_isLoading = true;
        recompute();
    }
    // The job gets its own copy of the day store and a pointer to the index, so it reads no member
    // of the model while it runs.
    Background::runThen(
        m_executor, this,
        [dayStore = m_dayStore, index = &m_searchIndex] {
            QList<Item> items;
            for (const MemoEntry &entry :
                 TimelineQueryStore(dayStore, index).entriesWithTag(DedaoNoteConverter::rootTag))
                items.append(Item{entry.date, entry.memo});
            // Newest day first, and within a day the higher sequence number first: number 3 comes
            // before number 2. Full ties keep the order of the query.
            std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
                if (a.date != b.date)
                    return a.date > b.date;
                return a.memo.seqNumber > b.memo.seqNumber;
            });
            return items;
        },
        [this, generation](QFuture<QList<Item>> loaded) { finishLoad(generation, loaded.result()); });
}

void DedaoLibraryModel::finishLoad(quint64 generation, QList<Item> items)
{
    // An older load that ends late must not replace the newer one's list.
    if (generation != m_loadGeneration)
        return;
    // The load may have read a memo just before its deletion finished, so its result is filtered
    // by the ids collected meanwhile.
    items.removeIf([this](const Item &item) { return m_deletedDuringLoad.contains(item.id()); });
    // Only the newest load gets this far, so no load that still counts needs these ids.
    m_deletedDuringLoad.clear();
    m_items = std::move(items);
    m_isLoading = false;
    recompute();
    // An existing selection survives a reload even if its id is gone from the new list;
    // selectedItem() then returns nothing.
    if (!m_selectedItemId && !m_items.isEmpty()) {
        m_selectedItemId = m_items.first().id();
        Q_EMIT selectionChanged();
    }
}

void DedaoLibraryModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    recompute();
    Q_EMIT queryChanged();
}

void DedaoLibraryModel::selectAllTags()
{
    if (!m_selectedTag)
        return;
    m_selectedTag.reset();
    recompute();
}

void DedaoLibraryModel::toggleTag(const QString &tag)
{
    // An empty selection equals no tag, so the first press always selects. The image-only marker
    // can be toggled the same way as a real tag.
    if (m_selectedTag == tag)
        m_selectedTag.reset();
    else
        m_selectedTag = tag;
    recompute();
}

void DedaoLibraryModel::selectItem(const QString &id)
{
    if (m_selectedItemId == id)
        return;
    // The id is not checked against the list; an unknown one is stored and makes selectedItem()
    // return nothing.
    m_selectedItemId = id;
    Q_EMIT selectionChanged();
}

void DedaoLibraryModel::deleteItem(const Item &item)
{
    Background::runThen(
        m_executor, this,
        [dayStore = m_dayStore, index = &m_searchIndex, item]() mutable {
            // This comes first because an exception here skips the index patch, which leaves the
            // memo searchable when it could not be trashed.
            dayStore.trashMemo(item.date, item.memo);
            // Patched rather than dropped: the next reader need not load every memo again.
            index->removeMemo(item.date, item.memo.seqNumber);
        },
        [this, item](QFuture<void> done) {
            const QString id = item.id();
            try {
                // An exception from the job resurfaces here. The list is then left as it was and
                // the item that could not be deleted becomes the selection.
                done.waitForFinished();
            } catch (...) {
                m_selectedItemId = id;
                Q_EMIT selectionChanged();
                if (m_reportError)
                    m_reportError(QStringLiteral("删除失败：") + ZaveloError::describe(std::current_exception()));
                Q_EMIT deletionFinished();
                return;
            }
            // Matched by id rather than position, since a load may have replaced the list while
            // the job ran.
            m_items.removeIf([&](const Item &candidate) { return candidate.id() == id; });
            if (m_isLoading)
                m_deletedDuringLoad.insert(id);
            recompute();
            // The selection moves to the first remaining item, whatever was selected before.
            if (m_items.isEmpty())
                m_selectedItemId.reset();
            else
                m_selectedItemId = m_items.first().id();
            Q_EMIT selectionChanged();
            NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
            Q_EMIT deletionFinished();
        });
}

// Takes the first line that still has text once every "#" and ">" in it is removed, not just
// leading ones: a body of "> #" followed by "## Plan" gives "Plan".
QString DedaoLibraryModel::previewTitle(const Memo &memo)
{
    for (const QString &line : memo.body.split(QLatin1Char('\n'))) {
        QString text = TextKit::trimSpacesAndTabs(line);
        if (text.isEmpty())
            continue;
        text.remove(QLatin1Char('#'));
        text.remove(QLatin1Char('>'));
        text = TextKit::trimSpacesAndTabs(text);
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("（无标题）");
}

QStringList DedaoLibraryModel::previewTags(const Memo &memo)
{
    QStringList tags;
    for (const QString &tag : memo.tags)
        if (tag.startsWith(DedaoLibraryModelRootPrefix))
            tags.append(tag.mid(DedaoLibraryModelRootPrefix.size()));
    return tags;
}

bool DedaoLibraryModel::isImageOnly(const Memo &memo)
{
    // A search within the body rather than a comparison, because the converter may put a title
    // before the placeholder and a quote after it.
    return memo.body.contains(DedaoNoteConverter::imageOnlyPlaceholder);
}

// Rebuilds all derived values from scratch and emits contentChanged() last, so receivers never
// read a half-updated state. Tag counts and the image-only count cover all items, so typing a
// query does not change them.
void DedaoLibraryModel::recompute()
{
    QHash<QString, int> counts;
    int imageOnly = 0;
    for (const Item &item : std::as_const(m_items)) {
        for (const QString &tag : item.memo.tags)
            if (tag.startsWith(DedaoLibraryModelRootPrefix))
                ++counts[tag];
        imageOnly += isImageOnly(item.memo) ? 1 : 0;
    }
    m_availableTags.clear();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        m_availableTags.append(TagCount{it.key(), it.value()});
    // The hash yields its keys in no fixed order, so ties need a rule to keep the chips stable. By
    // code point U+FF0F sorts before U+1F600; by UTF-16 units it would come after, as the latter
    // starts with 0xD83D.
    std::sort(m_availableTags.begin(), m_availableTags.end(), [](const TagCount &a, const TagCount &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.tag.toUcs4() < b.tag.toUcs4(); // code-point order, not UTF-16 units
    });
    m_imageOnlyCount = imageOnly;

    const QString needle = TextKit::trimWhitespaceAndNewlines(m_query);
    m_filteredItems.clear();
    for (const Item &item : std::as_const(m_items)) {
        // The image-only marker is not a memo tag, so it must be handled before the tag lookup,
        // which would find no match for it.
        if (m_selectedTag == imageOnlySelection) {
            if (!isImageOnly(item.memo))
                continue;
        } else if (m_selectedTag && !DedaoLibraryModelHasTag(item.memo, *m_selectedTag)) {
            continue;
        }
        if (!needle.isEmpty() && !item.memo.body.contains(needle, Qt::CaseInsensitive))
            continue;
        m_filteredItems.append(item);
    }

    if (m_isLoading) {
        m_summaryText = QStringLiteral("正在加载…");
    } else if (m_items.isEmpty()) {
        m_summaryText = QStringLiteral("暂无笔记");
    } else {
        QString first;
        QString last;
        for (const Item &item : std::as_const(m_items)) {
            // In this format text order equals date order, so plain string comparison finds the
            // range. Two items on 2024-03-01 and 2024-03-05 give "共 2 条 · 2024-03-01 ~
            // 2024-03-05"; a single day is shown once. The active filter plays no part.
            const QString day = item.date.toString(QStringLiteral("yyyy-MM-dd"));
            if (first.isEmpty() || day < first)
                first = day;
            if (last.isEmpty() || day > last)
                last = day;
        }
        m_summaryText = QStringLiteral("共 %1 条 · %2")
                            .arg(m_items.size())
                            .arg(first == last ? first : first + QStringLiteral(" ~ ") + last);
    }
    Q_EMIT contentChanged();
}
