#pragma once

#include "Browser/Sidebar/DayClock.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>

class EntryDateIndex;

// The month calendar of the sidebar: six Monday-first weeks around the month shown, which
// days hold memos, today and the day the feed shows. The month follows the selected day;
// the arrows page without selecting. Main thread.
class EntryCalendarModel : public QObject {
    Q_OBJECT
public:
    struct Cell {
        QDate day;
        bool isCurrentMonth = false;
        bool isToday = false;
        bool isSelected = false;
        bool hasEntries = false;
    };

    EntryCalendarModel(EntryDateIndex &index, DayClock clock, QObject *parent = nullptr);

    // The first day of the month shown.
    QDate monthAnchor() const { return m_monthAnchor; }
    // "2026年3月".
    QString title() const;
    // 42 days from the Monday on or before the 1st.
    QList<QDate> gridDays() const;
    Cell cell(const QDate &day) const;

    QDate selectedDate() const { return m_selectedDate; }
    // The day the feed shows; a different day brings its month into view.
    void setSelectedDate(const QDate &day);
    // The view appears: the month of the selected day.
    void showSelectedMonth();
    void shiftMonth(int months);
    // A click on a day's cell.
    void select(const QDate &day);

Q_SIGNALS:
    void changed();
    void daySelected(const QDate &day);

private:
    void rebuildEntryDays();

    EntryDateIndex &m_index;
    DayClock m_clock;
    QDate m_monthAnchor;
    QDate m_selectedDate;
    QSet<QDate> m_entryDays;
};
