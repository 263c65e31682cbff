#include "Browser/EntryDateIndex.h"

#include <QtConcurrent/QtConcurrentRun>

EntryDateIndex::EntryDateIndex(DayStore dayStore, QObject *parent)
    : QObject(parent)
    , m_dayStore(std::move(dayStore))
{
}

QFuture<void> EntryDateIndex::refresh()
{
    // The background job lists through its own copy of the store, so it never touches this
    // object; the result is applied on this object's thread, and dropped if it is gone.
    return QtConcurrent::run([dayStore = m_dayStore] { return dayStore.listAllDates(); })
        .then(this, [this](const QList<QDate> &dates) {
            m_dates = dates;
            Q_EMIT datesChanged();
        });
}
