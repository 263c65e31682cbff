/*
 * Keeps a window of whole weeks ending with the current one and the set of days with memos, and
 * works out each square's look from these, the selection and the clock on request. The window is
 * rebuilt when the index reports new dates and by a one-shot timer that arms itself again after
 * each midnight. Selecting a day leaves the window where it is.
 */
#include "Browser/Sidebar/EntryHeatmapModel.h"

#include "Browser/EntryDateIndex.h"

#include <QLocale>
#include <algorithm>

namespace {

// A fixed locale keeps weekday and month names Chinese whatever the system language.
const QLocale &chinese()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

QString tooltipOf(const QDate &day, bool hasEntry, bool isFuture)
{
    const QString date = chinese().toString(day, QStringLiteral("yyyy 年 M 月 d 日 dddd"));
    // Being in the future outranks having a memo, so such a day never reads as recorded.
    if (isFuture)
        return date + QStringLiteral(" · 未来");
    return date + (hasEntry ? QStringLiteral(" · 有记录") : QStringLiteral(" · 无记录"));
}

} // namespace

EntryHeatmapModel::EntryHeatmapModel(EntryDateIndex &index, DayClock clock, int weekColumns, QObject *parent)
    : QObject(parent), m_index(index), m_clock(std::move(clock)), m_weekColumns(weekColumns)
{
    connect(&m_index, &EntryDateIndex::datesChanged, this, &EntryHeatmapModel::recalculate);
    recalculate();
    scheduleNextDay();
}

EntryHeatmapModel::~EntryHeatmapModel()
{
    // The pending callback captures this object and must not fire after it is gone.
    if (m_cancelNextDay)
        m_cancelNextDay();
}

void EntryHeatmapModel::recalculate()
{
    const QDate today = m_clock.today();
    const QDate thisMonday = today.addDays(1 - today.dayOfWeek());
    // With 14 columns the window opens 13 weeks before this Monday and spans 98 days, including
    // those of this week still to come.
    const QDate start = thisMonday.addDays(-7 * (m_weekColumns - 1));
    m_days.clear();
    m_days.reserve(7 * m_weekColumns);
    for (int i = 0; i < 7 * m_weekColumns; ++i)
        m_days.append(start.addDays(i));
    const QList<QDate> &dates = m_index.dates();
    m_entryDays = QSet<QDate>(dates.cbegin(), dates.cend());
    Q_EMIT changed();
}

// The window moves on at midnight, whenever the clock says it comes.
void EntryHeatmapModel::scheduleNextDay()
{
    const QDateTime now = m_clock.now();
    // startOfDay gives the first moment of the day in that zone, even where a clock change skips
    // midnight.
    const QDateTime midnight = now.date().addDays(1).startOfDay(now.timeZone());
    const auto delay = std::chrono::milliseconds(std::max<qint64>(1, now.msecsTo(midnight)));
    m_cancelNextDay = m_clock.scheduler(this, delay, [this] {
        // The timer has fired, so its cancel action is dropped before a new one is stored.
        m_cancelNextDay = nullptr;
        recalculate();
        scheduleNextDay();
    });
}

EntryHeatmapModel::Cell EntryHeatmapModel::cell(const QDate &day) const
{
    const QDate today = m_clock.today();
    Cell cell;
    cell.day = day;
    cell.hasEntry = m_entryDays.contains(day);
    cell.isToday = day == today;
    cell.isSelected = day == m_selectedDate;
    cell.isFuture = day > today;
    if (cell.isFuture)
        cell.fillOpacity = 0;
    else if (!cell.hasEntry)
        cell.fillOpacity = 0.06;
    else
        cell.fillOpacity = std::max(1.0 - double(std::max<qint64>(0, day.daysTo(today))) / 200.0, 0.55);
    cell.outline = cell.isSelected ? Outline::selected : cell.isToday ? Outline::today : Outline::none;
    cell.tooltip = tooltipOf(day, cell.hasEntry, cell.isFuture);
    return cell;
}

QList<EntryHeatmapModel::MonthMarker> EntryHeatmapModel::monthMarkers() const
{
    QList<MonthMarker> markers;
    int lastMonth = -1;
    for (int column = 0; column < m_weekColumns && 7 * column < m_days.size(); ++column) {
        const QDate monday = m_days.at(7 * column);
        // Only Mondays count: the week of 30 March 2026 contains 1 April, yet the April label
        // waits for the column of 6 April. The starting -1 equals no month, so the first column
        // gets a label.
        if (monday.month() != lastMonth) {
            markers.append({column, chinese().toString(monday, QStringLiteral("M 月"))});
            lastMonth = monday.month();
        }
    }
    return markers;
}

void EntryHeatmapModel::setSelectedDate(const QDate &day)
{
    if (day == m_selectedDate)
        return;
    m_selectedDate = day;
    Q_EMIT changed();
}

void EntryHeatmapModel::select(const QDate &day)
{
    // The validity test is needed because an invalid date orders before valid ones and would pass
    // the comparison.
    if (day.isValid() && day <= m_clock.today())
        Q_EMIT daySelected(day);
}
