/*
 * Builds the memo that stores a finished review and hands it to the write queue of the store's
 * root. Title and tags are both derived from the same period, and a month passes one validity
 * check before either is made.
 */
#include "AI/Reviews/ReviewMemoWriter.h"

#include "AI/Reviews/ReviewComposer.h"
#include "AI/Reviews/ReviewError.h"
#include "AI/Reviews/ReviewNoteCollector.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"

namespace {

// A month outside 1 to 12 gives an invalid QDate and throws; an absent month becomes 0 and fails
// the same way.
QDate firstOfMonth(const ReviewPeriod &period)
{
    const QDate first(period.year, period.month.value_or(0), 1);
    if (!first.isValid())
        throw ReviewError(ReviewError::Kind::invalidDate);
    return first;
}

} // namespace

QString ReviewMemoWriter::title(const ReviewPeriod &period, ReviewStyle style)
{
    if (period.isAnnual())
        return QStringLiteral("# ") + QString::number(period.year) + QStringLiteral("年度总结·") +
               ReviewStyleKit::label(style);
    return QStringLiteral("# ") + ReviewComposer::monthTitle(firstOfMonth(period)) + QStringLiteral("总结·") +
           ReviewStyleKit::label(style);
}

QStringList ReviewMemoWriter::tags(const ReviewPeriod &period)
{
    // The bare column tag makes ReviewNoteCollector leave this memo out of later reviews' notes.
    const QString column = ReviewNoteCollector::personalColumnTag;
    if (period.isAnnual())
        return {column, column + QStringLiteral("/年度总结/") + QString::number(period.year)};
    return {column, ReviewNoteCollector::monthlyReviewTag(firstOfMonth(period))};
}

Memo ReviewMemoWriter::save(DayStore &store, const ReviewPeriod &period, ReviewStyle style, const QString &text,
                            const QDate &today)
{
    DayStore::NewMemo content;
    content.body = title(period, style) + QStringLiteral("\n\n") + text;
    content.tags = tags(period);
    // Body and tags are complete here, so an invalid month has thrown before the queue is entered.
    return DataWriteCoordinator::shared(store.paths().rootPath()).write([&] { return store.createMemo(today, content); });
}
