/*
 * Three ways into one write: a timed save, an immediate background save and a blocking one each
 * drop the waiting timer, take the next number and then snapshot the draft. Successful writes meet
 * in landed(), which moves the record of the disk's content only forward and then tells the owner.
 * diskHolds() answers from that record alone and never reads the file.
 */
#include "Editor/DayFeed/QuickInputDraftSaver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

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
        // Forgotten before writing, since the timer has fired: a later cancel() finds nothing to
        // call.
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
    const DraftStore::QuickInputDraft draft = m_snapshot();
    if (m_store.saveQuickInputDraft(draft))
        landed(number, draft);
}

bool QuickInputDraftSaver::diskHolds(const DraftStore::QuickInputContent &content) const
{
    return m_onDisk && m_onDisk->holds(content);
}

void QuickInputDraftSaver::readFromDisk(const DraftStore::QuickInputDraft &draft)
{
    // Equal numbers mean no save is on its way or failed. With 3 started and 2 the newest landed,
    // the loaded draft is ignored.
    if (m_saves == m_newestOnDisk)
        m_onDisk = draft;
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
    const DraftStore::QuickInputDraft draft = m_snapshot();
    // Told before the future finishes, so whoever waits for the save knows where it went.
    // Posted to the application, which outlives this saver, and checked on the main thread,
    // where the saver goes: the draft thread never touches it.
    return m_store.saveQuickInputDraftInBackground(draft).then(
        QtFuture::Launch::Sync, [this, context = QPointer<QObject>(&m_timerContext), number, draft](bool written) {
            if (!written)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, context, number, draft] {
                    // Null once the saver is destroyed, as the watched object is its member;
                    // `this` is not used then.
                    if (context)
                        landed(number, draft);
                },
                Qt::QueuedConnection);
        });
}

void QuickInputDraftSaver::landed(quint64 number, const DraftStore::QuickInputDraft &draft)
{
    // Landings can arrive out of order: save 2 from saveNow() may be recorded while save 1's call
    // is still queued. Save 1 then leaves the record alone, but the owner is still told.
    if (number > m_newestOnDisk) {
        m_newestOnDisk = number;
        m_onDisk = draft;
    }
    if (m_landed)
        m_landed();
}
