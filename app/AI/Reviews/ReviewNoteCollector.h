#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DayStore;
class SearchIndex;

// One memo a review reads: the day of its folder, its trimmed body and its tags.
struct ReviewNote {
    QDate date;
    QString body;
    QStringList tags;

    bool operator==(const ReviewNote &) const = default;
};

// Reads what a review sends: the period's memos from its day folders (blank ones and the
// personal column's, earlier reviews among them, left out; days that cannot be read are
// skipped) and the previous month's review from the search index, which holds every memo
// of the journal already. Reads files: never on the main thread.
class ReviewNoteCollector {
public:
    static inline const QString personalColumnTag = QStringLiteral("个人专栏");

    ReviewNoteCollector(const DayStore &store, const SearchIndex &index) : m_store(store), m_index(index) {}

    // Days ascending, each day's memos in number order.
    QList<ReviewNote> month(int year, int month) const;
    QList<ReviewNote> year(int year) const;
    // The whole body of the latest review of the month before (by its creation time),
    // or none.
    std::optional<QString> previousMonthReview(int year, int month) const;

    // The tag a monthly review carries, by which the next month's review finds it.
    static QString monthlyReviewTag(const QDate &firstOfMonth);

private:
    QList<ReviewNote> collect(const QList<QDate> &days) const;

    const DayStore &m_store;
    const SearchIndex &m_index;
};
