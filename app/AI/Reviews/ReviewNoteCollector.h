#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class DayStore;

// One memo a review reads: the day of its folder, its trimmed body and its tags.
struct ReviewNote {
    QDate date;
    QString body;
    QStringList tags;

    bool operator==(const ReviewNote &) const = default;
};

// Reads what a review sends from the day folders: the period's memos (blank ones and the
// personal column's, earlier reviews among them, left out) and the previous month's
// review. Days that cannot be read are skipped. Reads files: never on the main thread.
class ReviewNoteCollector {
public:
    static inline const QString personalColumnTag = QStringLiteral("个人专栏");

    explicit ReviewNoteCollector(const DayStore &store) : m_store(store) {}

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
};
