/*
 * Holds the month shown, the selected day and the set of days with memos, and works out title,
 * grid and cells from them on request. A change to any of the three ends in changed(), after which
 * a view reads everything anew. A click only emits daySelected; the selection itself moves when
 * setSelectedDate is called.
 */
#include "Browser/Sidebar/EntryCalendarModel.h"

#include "Browser/EntryDateIndex.h"

namespace {

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace

EntryCalendarModel::EntryCalendarModel(EntryDateIndex &index, DayClock clock, QObject *parent)
    : QObject(parent), m_index(index), m_clock(std::move(clock)), m_monthAnchor(firstOfMonth(m_clock.today()))
{
    connect(&m_index, &EntryDateIndex::datesChanged, this, [this] {
        rebuildEntryDays();
        Q_EMIT changed();
    });
    // The signal reports later changes only, so the days already known are read here.
    rebuildEntryDays();
}

void EntryCalendarModel::rebuildEntryDays()
{
    const QList<QDate> &dates = m_index.dates();
    m_entryDays = QSet<QDate>(dates.cbegin(), dates.cend());
}

QString EntryCalendarModel::title() const
{
    return QStringLiteral("%1年%2月").arg(m_monthAnchor.year()).arg(m_monthAnchor.month());
}

QList<QDate> EntryCalendarModel::gridDays() const
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. 1 March 2026 is a Sunday, so its grid
    // starts 6 days earlier, on 23 February. At most 6 leading days plus 31 fit into 42.
    const QDate start = m_monthAnchor.addDays(1 - m_monthAnchor.dayOfWeek());
    QList<QDate> days;
    days.reserve(42);
    for (int i = 0; i < 42; ++i)
        days.append(start.addDays(i));
    return days;
}

EntryCalendarModel::Cell EntryCalendarModel::cell(const QDate &day) const
{
    return {day, day.year() == m_monthAnchor.year() && day.month() == m_monthAnchor.month(), day == m_clock.today(),
            day == m_selectedDate, m_entryDays.contains(day)};
}

void EntryCalendarModel::setSelectedDate(const QDate &day)
{
    if (day == m_selectedDate)
        return;
    m_selectedDate = day;
    // An invalid day clears the selection but leaves the month in view.
    if (day.isValid())
        m_monthAnchor = firstOfMonth(day);
    Q_EMIT changed();
}

void EntryCalendarModel::showSelectedMonth()
{
    if (!m_selectedDate.isValid() || firstOfMonth(m_selectedDate) == m_monthAnchor)
        return;
    m_monthAnchor = firstOfMonth(m_selectedDate);
    Q_EMIT changed();
}

void EntryCalendarModel::shiftMonth(int months)
{
    // The anchor is the 1st, a day every month has, so paging never has to shorten the date.
    m_monthAnchor = m_monthAnchor.addMonths(months);
    Q_EMIT changed();
}

void EntryCalendarModel::select(const QDate &day)
{
    Q_EMIT daySelected(day);
}
