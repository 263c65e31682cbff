/*
 * Flattens the browser's listing into one indexed list of rows and derives their texts on demand.
 * rebuild() runs on each listing change: it drops the rows and everything cached by index, lists
 * the rows again and then emits rowsChanged(). row() fills m_made lazily, and rowOfEntry() builds
 * its index on the first real lookup. Rows point at the browser's entries, so neither a row nor a
 * reference from row() may be kept across a rebuild.
 */
#include "Browser/Trash/TrashListModel.h"

#include "Browser/Trash/TrashEntryPreview.h"

namespace {
// Identities of entries are positive; the select-all line and day headers are negative.
constexpr qint64 selectAllIdentity = -1;
constexpr size_t identitySeed = 0x5472617368; // fixed: an entry keeps its identity
} // namespace

TrashListModel::TrashListModel(TrashBrowserModel &browser, QObject *parent) : QObject(parent), m_browser(browser)
{
    connect(&browser, &TrashBrowserModel::listingChanged, this, &TrashListModel::rebuild);
    rebuild();
}

const TrashListModel::Row &TrashListModel::row(int index) const
{
    auto made = m_made.find(index);
    if (made == m_made.end())
        made = m_made.emplace(index, madeRow(index)).first;
    return made->second;
}

TrashListModel::Row TrashListModel::madeRow(int index) const
{
    Row shown;
    // Copies only the listed part; the texts, the hit and the attachment count keep their defaults
    // unless the switch fills them in.
    static_cast<ListedRow &>(shown) = m_rows.at(index);
    switch (shown.kind) {
    case Row::Kind::selectAll: break;
    case Row::Kind::dayHeader: shown.dayLabel = dayLabel(shown.day); break;
    case Row::Kind::entry: {
        ++m_derived;
        shown.dayText = shown.entry->originalDate.toString(QStringLiteral("yyyy-MM-dd"));
        const TrashSearchText preview(TrashEntryPreview::previewOf(shown.entry->memo.body));
        shown.preview = preview.shown();
        // The hit is looked for in the preview, not in the body, so its range fits the text that
        // is drawn. A match beyond the cut marks nothing.
        if (!m_browser.searchText().isEmpty())
            shown.hit = preview.firstHit(m_browser.foldedQuery());
        shown.tagLine = TrashEntryPreview::tagLine(shown.entry->memo.tags);
        shown.attachmentCount = shown.entry->memo.attachments().size();
        break;
    }
    }
    return shown;
}

qint64 TrashListModel::rowIdentity(int index) const
{
    const ListedRow &shown = m_rows.at(index);
    switch (shown.kind) {
    case Row::Kind::selectAll: return selectAllIdentity;
    // Starts at -2 to stay clear of the select-all line: 2024-01-01 has Julian day 2460311 and
    // gets -2460313.
    case Row::Kind::dayHeader: return selectAllIdentity - 1 - shown.day.toJulianDay();
    case Row::Kind::entry: break;
    }
    // A 64-bit hash of the entry's folder name: the same for the entry in every listing,
    // and positive, apart from the other kinds of rows.
    return qint64(qHash(shown.entry->id(), identitySeed) >> 1) + 1;
}

int TrashListModel::rowOfEntry(const QString &id) const
{
    // Asked with no entry (nothing hovered) after every listing: no index for that.
    if (id.isEmpty())
        return -1;
    // One pass over the rows pays for all lookups until the next rebuild. Headers and the
    // select-all line have no entry and are left out.
    if (!m_entryRows) {
        m_entryRows.emplace();
        m_entryRows->reserve(m_rows.size());
        for (int index = 0; index < m_rows.size(); ++index) {
            if (m_rows.at(index).kind == Row::Kind::entry)
                m_entryRows->insert(m_rows.at(index).entry->id(), index);
        }
    }
    return m_entryRows->value(id, -1);
}

QString TrashListModel::dayLabel(const QDate &day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

// Keeps the address of its argument, so callers must pass the browser's own entry by reference;
// the address of a loop's copy would dangle.
TrashListModel::ListedRow TrashListModel::entryRow(const DayStore::TrashEntry &entry)
{
    return ListedRow{ListedRow::Kind::entry, {}, 0, &entry};
}

void TrashListModel::rebuild()
{
    m_rows.clear();
    m_made.clear();
    m_entryRows.reset();
    m_derived = 0;
    switch (m_browser.content()) {
    case TrashBrowserModel::Content::loading:
    case TrashBrowserModel::Content::empty: break;
    case TrashBrowserModel::Content::flat:
        m_rows.reserve(m_browser.filteredEntries().size() + 1);
        m_rows.append(ListedRow{ListedRow::Kind::selectAll, {}, 0, nullptr});
        for (const DayStore::TrashEntry &entry : m_browser.filteredEntries())
            m_rows.append(entryRow(entry));
        break;
    case TrashBrowserModel::Content::grouped:
        for (const TrashBrowserModel::DayGroup &group : m_browser.groupedEntries()) {
            // The header comes right before its entries, so a day with three entries takes four
            // rows.
            m_rows.append(ListedRow{ListedRow::Kind::dayHeader, group.day, group.entries.size(), nullptr});
            for (const DayStore::TrashEntry &entry : group.entries)
                m_rows.append(entryRow(entry));
        }
        break;
    }
    // Emitted last, also for an empty listing, so listeners find the new rows and no stale cache.
    Q_EMIT rowsChanged();
}
