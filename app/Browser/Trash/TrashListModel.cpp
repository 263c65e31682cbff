#include "Browser/Trash/TrashListModel.h"

#include "Browser/Trash/TrashEntryPreview.h"

TrashListModel::TrashListModel(TrashBrowserModel &browser, QObject *parent)
    : QAbstractListModel(parent)
    , m_browser(browser)
{
    connect(&browser, &TrashBrowserModel::listingChanged, this, &TrashListModel::rebuild);
    rebuild();
}

int TrashListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TrashListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &shown = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (shown.kind) {
        case Row::Kind::selectAll:
            return m_browser.allListedSelected() ? QStringLiteral("取消全选") : QStringLiteral("全选");
        case Row::Kind::dayHeader:
            return shown.dayLabel;
        case Row::Kind::entry:
            return shown.preview;
        }
    }
    return {};
}

int TrashListModel::rowOfEntry(const QString &id) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows.at(index).kind == Row::Kind::entry && m_rows.at(index).entry.id() == id)
            return index;
    }
    return -1;
}

QString TrashListModel::dayLabel(const QDate &day)
{
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

TrashListModel::Row TrashListModel::entryRow(const DayStore::TrashEntry &entry) const
{
    Row shown;
    shown.kind = Row::Kind::entry;
    shown.entry = entry;
    shown.dayText = entry.originalDate.toString(QStringLiteral("yyyy-MM-dd"));
    const TrashSearchText preview(TrashEntryPreview::previewOf(entry.memo.body));
    shown.preview = preview.shown();
    if (!m_browser.searchText().isEmpty())
        shown.hit = preview.firstHit(m_browser.foldedQuery());
    shown.tagLine = TrashEntryPreview::tagLine(entry.memo.tags);
    shown.attachmentCount = entry.memo.attachments.size();
    return shown;
}

void TrashListModel::rebuild()
{
    QList<Row> rows;
    switch (m_browser.content()) {
    case TrashBrowserModel::Content::loading:
    case TrashBrowserModel::Content::empty:
        break;
    case TrashBrowserModel::Content::flat:
        rows.append(Row());
        rows.last().kind = Row::Kind::selectAll;
        for (const DayStore::TrashEntry &entry : m_browser.filteredEntries())
            rows.append(entryRow(entry));
        break;
    case TrashBrowserModel::Content::grouped:
        for (const TrashBrowserModel::DayGroup &group : m_browser.groupedEntries()) {
            Row header;
            header.kind = Row::Kind::dayHeader;
            header.day = group.day;
            header.dayLabel = dayLabel(group.day);
            header.dayCount = group.entries.size();
            rows.append(std::move(header));
            for (const DayStore::TrashEntry &entry : group.entries)
                rows.append(entryRow(entry));
        }
        break;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
