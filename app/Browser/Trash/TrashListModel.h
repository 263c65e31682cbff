#pragma once

#include "Browser/Trash/TrashBrowserModel.h"
#include "Browser/Trash/TrashSearchText.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The rows of the trash list as one list model: the flat list's select-all line and its
// entries, or per day a header and its entries. The texts a row draws are made here when
// the listing changes, never while painting.
class TrashListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        enum class Kind { selectAll, dayHeader, entry };

        Kind kind = Kind::entry;
        // dayHeader: the day, its label "yyyy年M月d日" and its number of entries.
        QDate day;
        QString dayLabel;
        qsizetype dayCount = 0;
        // entry
        DayStore::TrashEntry entry;
        QString dayText; // "yyyy-MM-dd"
        QString preview; // empty for a blank memo
        std::optional<TrashSearchText::Range> hit;
        QString tagLine;
        qsizetype attachmentCount = 0;
    };

    explicit TrashListModel(TrashBrowserModel &browser, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const Row &row(int index) const { return m_rows.at(index); }
    // The row of that entry, or -1.
    int rowOfEntry(const QString &id) const;
    TrashBrowserModel &browser() const { return m_browser; }

    static QString dayLabel(const QDate &day);

private:
    void rebuild();
    Row entryRow(const DayStore::TrashEntry &entry) const;

    TrashBrowserModel &m_browser;
    QList<Row> m_rows;
};
