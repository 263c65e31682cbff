#pragma once

#include "Browser/Trash/TrashBrowserModel.h"
#include "Browser/Trash/TrashSearchText.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <unordered_map>

// The rows of the trash list: the flat list's select-all line and its entries, or per day
// a header and its entries. A listing change makes the rows; the texts an entry draws are
// made when the row is first asked for, which only the rows near the visible area are, and
// never while painting.
class TrashListModel : public QObject {
    Q_OBJECT
public:
    // A row as listed: what it stands for. Twenty thousand of them are made for a listing, so
    // they hold no texts.
    struct ListedRow {
        enum class Kind { selectAll, dayHeader, entry };
        Kind kind = Kind::entry;
        // dayHeader: the day and its number of entries.
        QDate day;
        qsizetype dayCount = 0;
        // entry: in the browser's listing, which outlives the rows (they are made anew for
        // every new listing)
        const DayStore::TrashEntry *entry = nullptr;
    };
    // A row with the texts it draws, made when it is first asked for.
    struct Row : ListedRow {
        QString dayLabel; // dayHeader: "yyyy年M月d日"
        QString dayText;  // entry: "yyyy-MM-dd"
        QString preview;  // empty for a blank memo
        std::optional<TrashSearchText::Range> hit;
        QString tagLine;
        qsizetype attachmentCount = 0;
    };

    explicit TrashListModel(TrashBrowserModel &browser, QObject *parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    // The row, an entry's texts made the first time it is asked for.
    const Row &row(int index) const;
    // The row as listed, without its texts.
    const ListedRow &listedRow(int index) const { return m_rows.at(index); }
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
    static ListedRow entryRow(const DayStore::TrashEntry &entry);
    Row madeRow(int index) const;

    TrashBrowserModel &m_browser;
    QList<ListedRow> m_rows;
    // The rows asked for since the listing, by index; a node map, so that a row handed out
    // stays where it is while others are made.
    mutable std::unordered_map<int, Row> m_made;
    // Made when first asked for after a listing.
    mutable std::optional<QHash<QString, int>> m_entryRows;
    mutable int m_derived = 0;
};
