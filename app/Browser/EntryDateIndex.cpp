#include "Browser/EntryDateIndex.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

EntryDateIndex::EntryDateIndex(DayStore dayStore, QObject *parent)
    : QObject(parent)
    , m_dayStore(std::move(dayStore))
{
}

QFuture<void> EntryDateIndex::refresh()
{
    // The publication is attached before the listing starts, so it always arrives through
    // this object's event queue, never inside refresh() itself, and is dropped if this
    // object is gone by then. The listing uses its own copy of the store.
    auto listing = std::make_shared<QPromise<QList<QDate>>>();
    QFuture<void> published = listing->future().then(this, [this](const QList<QDate> &dates) {
        m_dates = dates;
        Q_EMIT datesChanged();
    });
    listing->start();
    QThreadPool::globalInstance()->start([listing, dayStore = m_dayStore] {
        listing->addResult(dayStore.listAllDates());
        listing->finish();
    });
    return published;
}
