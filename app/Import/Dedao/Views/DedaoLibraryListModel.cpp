/*
 * Presents the library's filtered items through Qt's list interface, reading them from the library
 * on each call. A content change is passed on as a full reset, while a selection change only
 * announces new data, so the rows and the view's indexes stay valid.
 */
#include "Import/Dedao/Views/DedaoLibraryListModel.h"

DedaoLibraryListModel::DedaoLibraryListModel(DedaoLibraryModel &library, QObject *parent)
    : QAbstractListModel(parent), m_library(library)
{
    connect(&library, &DedaoLibraryModel::contentChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&library, &DedaoLibraryModel::selectionChanged, this, [this] {
        // Announces all rows, since both the row losing the selection and the one gaining it need
        // repainting. An empty list has no valid index range to announce.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    });
}

int DedaoLibraryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_library.filteredItems().size());
}

QVariant DedaoLibraryListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the current filter result, as at() must not be called past its
    // end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DedaoLibraryModel::Item &item = m_library.filteredItems().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return DedaoLibraryModel::previewTitle(item.memo);
    case DateRole: return item.date.toString(QStringLiteral("yyyy-MM-dd"));
    case TagsRole: return DedaoLibraryModel::previewTags(item.memo);
    case SelectedRole: return m_library.selectedItemId() == item.id();
    case IdRole: return item.id();
    default: return {};
    }
}

int DedaoLibraryListModel::rowOf(const QString &id) const
{
    const QList<DedaoLibraryModel::Item> &items = m_library.filteredItems();
    // A linear search; an item that the filter hides is not found and gives -1.
    for (qsizetype row = 0; row < items.size(); ++row)
        if (items[row].id() == id)
            return static_cast<int>(row);
    return -1;
}
