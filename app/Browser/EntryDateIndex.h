#pragma once

#include "Core/Storage/DayStore.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QObject>

// The days that hold memos, for the calendar, the heat map and the sidebar. Lives on the
// main thread: refresh() lists the day folders in the background and publishes the new
// list there. Refreshes are not serialised: when two overlap, the one that finishes last
// wins.
class EntryDateIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QDate> dates READ dates NOTIFY datesChanged)

public:
    explicit EntryDateIndex(DayStore dayStore, QObject *parent = nullptr);

    // Ascending, as DayStore::listAllDates() gives them; empty until the first refresh.
    const QList<QDate> &dates() const { return m_dates; }

    // Call on the main thread. The future finishes once the new list is published;
    // datesChanged is emitted every time, even when the list did not change.
    QFuture<void> refresh();

Q_SIGNALS:
    void datesChanged();

private:
    const DayStore m_dayStore;
    QList<QDate> m_dates;
};
