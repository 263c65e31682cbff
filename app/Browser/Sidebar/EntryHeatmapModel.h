#pragma once

#include "Browser/Sidebar/DayClock.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>

class EntryDateIndex;

// The sidebar's activity map: the last weeks as columns of Monday-to-Sunday days, the
// current week last, tinted by whether a day holds memos and how old it is. Its days are
// recomputed when the list of days with memos changes and when the date changes, so a
// window left open overnight moves on with the clock. Main thread.
class EntryHeatmapModel : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultWeekColumns = 14;

    enum class Outline { none, selected, today };
    struct Cell {
        QDate day;
        bool hasEntry = false;
        bool isToday = false;
        bool isSelected = false;
        // Hidden and not clickable.
        bool isFuture = false;
        // Of the accent colour when hasEntry, else of the text colour; 0 when isFuture.
        qreal fillOpacity = 0;
        Outline outline = Outline::none;
        QString tooltip;
    };
    struct MonthMarker {
        int column = 0;
        QString label;
    };

    EntryHeatmapModel(EntryDateIndex &index, DayClock clock, int weekColumns = defaultWeekColumns,
                      QObject *parent = nullptr);
    ~EntryHeatmapModel() override;

    int weekColumns() const { return m_weekColumns; }
    // 7 × weekColumns days, column by column, Monday first.
    const QList<QDate> &days() const { return m_days; }
    Cell cell(const QDate &day) const;
    // A label at the first column and wherever a column's Monday starts another month.
    QList<MonthMarker> monthMarkers() const;

    void setSelectedDate(const QDate &day);
    QDate selectedDate() const { return m_selectedDate; }
    // A click on a square: past and present days are reported.
    void select(const QDate &day);

Q_SIGNALS:
    void changed();
    void daySelected(const QDate &day);

private:
    void recalculate();
    void scheduleNextDay();

    EntryDateIndex &m_index;
    DayClock m_clock;
    int m_weekColumns;
    QList<QDate> m_days;
    QSet<QDate> m_entryDays;
    QDate m_selectedDate;
    TimerKit::CancelAction m_cancelNextDay;
};
