#include "Editor/DayFeed/QuickInputDraftSaver.h"

QuickInputDraftSaver::QuickInputDraftSaver(DraftStore store, Snapshot snapshot, TimerKit::Scheduler scheduler)
    : m_store(std::move(store)), m_snapshot(std::move(snapshot)), m_scheduler(std::move(scheduler))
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
        m_store.saveQuickInputDraftInBackground(m_snapshot());
    });
}

QFuture<void> QuickInputDraftSaver::saveSoon()
{
    cancel();
    return m_store.saveQuickInputDraftInBackground(m_snapshot());
}

void QuickInputDraftSaver::saveNow()
{
    cancel();
    m_store.saveQuickInputDraft(m_snapshot());
}

void QuickInputDraftSaver::cancel()
{
    if (m_cancelPending)
        m_cancelPending();
    m_cancelPending = {};
}
