/*
 * Gathers the input of a review from two sources: the period's notes come from the day folders,
 * the previous month's review from the search index. Both month and year pick their days and pass
 * them to one shared reader, which sorts, filters and trims. The tag built here links a saved
 * monthly review to the search made a month later.
 */
#include "AI/Reviews/ReviewNoteCollector.h"

#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <QLocale>
#include <algorithm>

namespace {

// The day's memos in number order, or none when the folder cannot be read.
QList<Memo> memosInOrder(const DayStore &store, const QDate &day)
{
    QList<Memo> memos;
    try {
        memos = store.listMemos(day);
    } catch (...) {
        return {};
    }
    // Stable, so memos that share a number keep the order in which the store listed them.
    std::stable_sort(memos.begin(), memos.end(),
                     [](const Memo &a, const Memo &b) { return a.seqNumber < b.seqNumber; });
    return memos;
}

} // namespace

QString ReviewNoteCollector::monthlyReviewTag(const QDate &firstOfMonth)
{
    // March 2025 gives "个人专栏/月度总结/2025-03". Saving and searching both call this, and another
    // format would no longer match the reviews already stored.
    return QStringLiteral("个人专栏/月度总结/") + QLocale(QLocale::Chinese, QLocale::China).toString(firstOfMonth, QStringLiteral("yyyy-MM"));
}

QList<ReviewNote> ReviewNoteCollector::month(int year, int month) const
{
    QList<QDate> days;
    for (const QDate &day : m_store.listAllDates()) {
        if (day.year() == year && day.month() == month)
            days.append(day);
    }
    return collect(days);
}

QList<ReviewNote> ReviewNoteCollector::year(int year) const
{
    QList<QDate> days;
    for (const QDate &day : m_store.listAllDates()) {
        if (day.year() == year)
            days.append(day);
    }
    return collect(days);
}

QList<ReviewNote> ReviewNoteCollector::collect(const QList<QDate> &days) const
{
    QList<QDate> sorted = days;
    std::sort(sorted.begin(), sorted.end());
    QList<ReviewNote> notes;
    for (const QDate &day : sorted) {
        // A year's days are read one by one: a quit ends the reading between two.
        CancellationError::throwIfRequested();
        for (const Memo &memo : memosInOrder(m_store, day)) {
            const QString body = memo.body.trimmed();
            // The tag must match as a whole: a memo tagged only with a path below the column is
            // still read.
            if (body.isEmpty() || memo.tags.contains(personalColumnTag))
                continue;
            notes.append({day, body, memo.tags});
        }
    }
    return notes;
}

std::optional<QString> ReviewNoteCollector::previousMonthReview(int year, int month) const
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    // Going through QDate carries the year: for January 2025 the tag searched for ends in
    // "2024-12".
    const QString target = monthlyReviewTag(first.addMonths(-1));
    QList<MemoEntry> reviews;
    for (const MemoEntry &entry : m_index.allMemoEntries()) {
        if (entry.memo->tags.contains(target))
            reviews.append(entry);
    }
    // In the journal's own order, days ascending and each day by number: of reviews made at
    // the same moment the first one counts.
    std::sort(reviews.begin(), reviews.end(), [](const MemoEntry &a, const MemoEntry &b) {
        return std::pair(a.date, a.memo->seqNumber) < std::pair(b.date, b.memo->seqNumber);
    });
    const Memo *kept = nullptr;
    for (const MemoEntry &review : reviews) {
        // Creation times are compared as text, and a missing one counts as empty, so it loses to a
        // dated one. The strict comparison keeps the earlier entry on a tie.
        if (!kept || review.memo->createdAt.value_or(QString()) > kept->createdAt.value_or(QString()))
            kept = &*review.memo;
    }
    if (!kept)
        return std::nullopt;
    return kept->body;
}
