#pragma once

#include "Browser/Trash/TrashBrowserModel.h"
#include "Browser/Trash/TrashSearchText.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The rows of the trash list: the flat list's select-all line and its entries, or per day
// a header and its entries. A listing change makes the rows; the texts an entry draws are
// made when the row is first asked for, which only the rows near the visible area are, and
// never while painting.
class TrashListModel : public QObject {
    Q_OBJECT
public:
    struct Row {
        enum class Kind { selectAll, dayHeader, entry };

        Kind kind = Kind::entry;
        // dayHeader: the day, its label "yyyy年M月d日" and its number of entries.
        QDate day;
        QString dayLabel;
        qsizetype dayCount = 0;
        // entry: in the browser's listing, which outlives the rows (they are made anew for
        // every new listing)
        const DayStore::TrashEntry *entry = nullptr;
        // The texts the entry draws, made on first use.
        bool derived = false;
        QString dayText; // "yyyy-MM-dd"
        QString preview; // empty for a blank memo
        std::optional<TrashSearchText::Range> hit;
        QString tagLine;
        qsizetype attachmentCount = 0;
    };

    explicit TrashListModel(TrashBrowserModel &browser, QObject *parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    // The row, an entry's texts made the first time it is asked for.
    const Row &row(int index) const;
    // The row as listed: an entry's texts may not be made yet.
    const Row &listedRow(int index) const { return m_rows.at(index); }
    // The row of that entry, or -1.
    int rowOfEntry(const QString &id) const;
    // Stays the same for an entry, a day header or the select-all line across listings.
    qint64 rowIdentity(int index) const;
    // The entry rows whose texts were made since the last listing.
    int derivedRowCount() const { return m_derived; }
    TrashBrowserModel &browser() const { return m_browser; }

    static QString dayLabel(const QDate &day);

Q_SIGNALS:
    // The rows were made anew for a new listing.
    void rowsChanged();

private:
    void rebuild();
    Row entryRow(const DayStore::TrashEntry &entry);

    TrashBrowserModel &m_browser;
    mutable QList<Row> m_rows;
    // Made when first asked for after a listing.
    mutable std::optional<QHash<QString, int>> m_entryRows;
    mutable int m_derived = 0;
};
