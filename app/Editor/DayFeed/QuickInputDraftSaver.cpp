#include "Editor/DayFeed/QuickInputDraftSaver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

QuickInputDraftSaver::QuickInputDraftSaver(DraftStore store, Snapshot snapshot, TimerKit::Scheduler scheduler,
                                           Landed landed)
    : m_store(std::move(store)), m_snapshot(std::move(snapshot)), m_scheduler(std::move(scheduler)),
      m_landed(std::move(landed))
{
}

QuickInputDraftSaver::~QuickInputDraftSaver()
{
    cancel();
}

void QuickInputDraftSaver::schedule()
{
    cancel();
    m_cancelPending = m_scheduler(&m_timerContext, delay, [this] {
        m_cancelPending = {};
        write();
    });
}

QFuture<void> QuickInputDraftSaver::saveSoon()
{
    cancel();
    return write();
}

void QuickInputDraftSaver::saveNow()
{
    cancel();
    const quint64 number = ++m_saves;
    if (m_store.saveQuickInputDraft(m_snapshot()))
        landed(number);
}

void QuickInputDraftSaver::cancel()
{
    if (m_cancelPending)
        m_cancelPending();
    m_cancelPending = {};
}

QFuture<void> QuickInputDraftSaver::write()
{
    const quint64 number = ++m_saves;
    // Told before the future finishes, so whoever waits for the save knows where it went.
    // Posted to the application, which outlives this saver, and checked on the main thread,
    // where the saver goes: the draft thread never touches it.
    return m_store.saveQuickInputDraftInBackground(m_snapshot())
        .then(QtFuture::Launch::Sync, [this, context = QPointer<QObject>(&m_timerContext), number](bool written) {
            if (!written)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, context, number] {
                    if (context)
                        landed(number);
                },
                Qt::QueuedConnection);
        });
}

void QuickInputDraftSaver::landed(quint64 number)
{
    m_newestOnDisk = std::max(m_newestOnDisk, number);
    if (m_landed)
        m_landed();
}
