#include "Core/Storage/IdentityBackfillMigration.h"

#include "Core/Extensions/TextKit.h"

#include <QDateTime>
#include <QList>
#include <cstdlib>

namespace {
constexpr qint64 minutesPerDay = 24 * 60;
// Beyond this no calendar has a day to offer; such times count as none.
constexpr qint64 largestUsableMagnitude = qint64(1) << 40;

// The numbers among the ":"-separated pieces of `time`, in order.
QList<qint64> timeNumbers(const QString &time)
{
    QList<qint64> numbers;
    for (const QString &piece : time.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const std::optional<qint64> number = TextKit::decimalInteger(piece))
            numbers.append(*number);
    return numbers;
}

// The local date and time of `day` at hour:minute, carrying out-of-range values into the
// next unit as a lenient calendar does (25:70 is 02:10 of the next day); nothing when no
// such date exists.
std::optional<QDateTime> localMoment(const QDate &day, qint64 hour, qint64 minute)
{
    if (std::llabs(hour) > largestUsableMagnitude || std::llabs(minute) > largestUsableMagnitude)
        return std::nullopt;
    const qint64 totalMinutes = hour * 60 + minute;
    qint64 days = totalMinutes / minutesPerDay;
    qint64 minuteOfDay = totalMinutes % minutesPerDay;
    if (minuteOfDay < 0) {
        minuteOfDay += minutesPerDay;
        --days;
    }
    const QDate date = day.addDays(days);
    if (!date.isValid())
        return std::nullopt;
    QDateTime moment(date, QTime(int(minuteOfDay / 60), int(minuteOfDay % 60)));
    if (!moment.isValid()) // a local time skipped by a clock change: count on from midnight
        moment = date.startOfDay().addSecs(minuteOfDay * 60);
    return moment.isValid() ? std::optional<QDateTime>(moment) : std::nullopt;
}
} // namespace

IdentityBackfillMigration::IdentityBackfillMigration(IdProvider idProvider) : m_idProvider(std::move(idProvider)) {}

Memo IdentityBackfillMigration::apply(const Memo &memo, const MigrationContext &context) const
{
    Memo upgraded = memo;
    if (!upgraded.memoId || upgraded.memoId->isEmpty())
        upgraded.memoId = m_idProvider();
    if (!upgraded.createdAt)
        upgraded.createdAt = legacyTimestamp(context.directoryDate, upgraded.time);
    if (!upgraded.updatedAt)
        upgraded.updatedAt = upgraded.createdAt;
    if (!upgraded.source || upgraded.source->isEmpty())
        upgraded.source = QStringLiteral("zavelo");
    return upgraded;
}

QString IdentityBackfillMigration::legacyTimestamp(const QDate &directoryDate, const QString &time)
{
    const QList<qint64> numbers = timeNumbers(time);
    std::optional<QDateTime> moment;
    if (numbers.size() >= 2)
        moment = localMoment(directoryDate, numbers[0], numbers[1]);
    return Memo::isoTimestamp(moment.value_or(directoryDate.startOfDay()));
}
