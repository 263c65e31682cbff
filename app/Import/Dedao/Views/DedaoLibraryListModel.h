#pragma once

#include "Import/Dedao/DedaoLibraryModel.h"

#include <QAbstractListModel>

// The library's filtered memos as rows for the list view; it follows the library model and
// holds nothing of its own.
class DedaoLibraryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, DateRole, TagsRole, SelectedRole, IdRole };

    explicit DedaoLibraryListModel(DedaoLibraryModel &library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The row of the item with that id, or -1.
    int rowOf(const QString &id) const;

private:
    DedaoLibraryModel &m_library;
};
