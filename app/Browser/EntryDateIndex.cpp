#include "Browser/EntryDateIndex.h"

#include "Core/Concurrency/Background.h"

EntryDateIndex::EntryDateIndex(DayStore dayStore, QObject *parent)
    : QObject(parent)
    , m_dayStore(std::move(dayStore))
{
}

QFuture<void> EntryDateIndex::refresh()
{
    // The publication arrives through this object's event queue, never inside refresh()
    // itself, and is dropped if this object is gone by then. The listing uses its own copy
    // of the store.
    return Background::runThen(this, [dayStore = m_dayStore] { return dayStore.listAllDates(); },
                               [this](const QList<QDate> &dates) {
                                   m_dates = dates;
                                   Q_EMIT datesChanged();
                               });
}
