#include "Core/Storage/SidebarTagSummaryKit.h"

#include "Core/Extensions/DateKit.h"

#include <QHash>

#include <algorithm>

namespace SidebarTagSummaryKit {

namespace {

const QString notesImportMarker = QStringLiteral("_notes_import");

bool isReservedMarker(const QString &tag)
{
    return tag.startsWith(QLatin1Char('_'));
}

bool isUnderRoot(const QString &tag, const QString &root)
{
    return tag == root || tag.startsWith(root + QLatin1Char('/'));
}

// Counts per tag with the newest day seen for each, rows in first-counted order. Each memo
// counts a tag once.
class TagTally {
public:
    void count(const QString &tag, const QString &day)
    {
        const auto found = m_indexByTag.constFind(tag);
        if (found == m_indexByTag.cend()) {
            m_indexByTag.insert(tag, m_rows.size());
            m_rows.append({tag, 1, day});
            return;
        }
        TagRow &row = m_rows[*found];
        ++row.count;
        if (day > row.latestDate)
            row.latestDate = day;
    }

    QList<TagRow> rowsByCount() const
    {
        QList<TagRow> rows = m_rows;
        std::stable_sort(rows.begin(), rows.end(), [](const TagRow &a, const TagRow &b) { return a.count > b.count; });
        return rows;
    }

private:
    QList<TagRow> m_rows;
    QHash<QString, qsizetype> m_indexByTag;
};

} // namespace

QList<TagRow> userTags(const QList<TagRow> &rows)
{
    QList<TagRow> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                 [](const TagRow &row) { return !isReservedMarker(row.tag); });
    return kept;
}

Summary notesSummary(const QList<SearchIndex::EntryTags> &entries)
{
    const QString prefix = notesRoot + QLatin1Char('/');
    TagTally tally;
    int memos = 0;
    for (const SearchIndex::EntryTags &entry : entries) {
        const bool belongs = std::any_of(entry.tags.begin(), entry.tags.end(), [](const QString &tag) {
            return tag == notesImportMarker || isUnderRoot(tag, notesRoot);
        });
        if (!belongs)
            continue;
        ++memos;
        QStringList filedTags;
        for (const QString &tag : entry.tags) {
            if (isReservedMarker(tag) || tag == notesRoot)
                continue;
            const QString filed = tag.startsWith(prefix) ? tag : prefix + tag;
            if (filed != prefix)
                filedTags.append(filed);
        }
        // "读书" and "备忘录/读书" of one memo are one tag there, counted once.
        filedTags.removeDuplicates();
        const QString day = DateKit::dayText(entry.date);
        for (const QString &tag : std::as_const(filedTags))
            tally.count(tag, day);
    }
    return {tally.rowsByCount(), memos};
}

Summary columnSummary(const QList<SearchIndex::EntryTags> &entries, const QString &root)
{
    const QString prefix = root + QLatin1Char('/');
    TagTally tally;
    int memos = 0;
    for (const SearchIndex::EntryTags &entry : entries) {
        if (!std::any_of(entry.tags.begin(), entry.tags.end(), [&](const QString &tag) { return isUnderRoot(tag, root); }))
            continue;
        ++memos;
        QStringList columnTags;
        for (const QString &tag : entry.tags) {
            if (tag.startsWith(prefix) && tag != prefix)
                columnTags.append(tag);
        }
        columnTags.removeDuplicates();
        const QString day = DateKit::dayText(entry.date);
        for (const QString &tag : columnTags) {
            const QString parentOf = tag + QLatin1Char('/');
            const bool hasDeeper = std::any_of(columnTags.begin(), columnTags.end(),
                                               [&](const QString &other) { return other.startsWith(parentOf); });
            if (!hasDeeper)
                tally.count(tag, day);
        }
    }
    return {tally.rowsByCount(), memos};
}

} // namespace SidebarTagSummaryKit
