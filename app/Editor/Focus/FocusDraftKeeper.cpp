/*
 * Turns the editor's state into draft writes. Each save asks the snapshot callback afresh and
 * stores the draft it returns, or clears the stored one when it returns nothing. The saves and
 * schedule drop a waiting write before going on, so at most one is pending.
 */
#include "Editor/Focus/FocusDraftKeeper.h"

FocusDraftKeeper::FocusDraftKeeper(DraftStore store, TimerKit::Scheduler scheduler, QDate date, int seqNumber,
                                   std::optional<QString> memoId, Snapshot snapshot)
    : m_store(std::move(store)), m_scheduler(std::move(scheduler)), m_date(date), m_seqNumber(seqNumber),
      m_memoId(std::move(memoId)), m_snapshot(std::move(snapshot))
{
}

FocusDraftKeeper::~FocusDraftKeeper()
{
    cancel();
}

std::optional<DraftStore::FocusMemoDraft> FocusDraftKeeper::load() const
{
    return m_store.loadFocusDraft(m_date, m_seqNumber, m_memoId);
}

void FocusDraftKeeper::schedule()
{
    if (m_suppressed)
        return;
    cancel();
    // Changes at 0 and 400 ms lead to one write at 1000 ms, as the second restarts the 600 ms
    // wait. The snapshot is taken when the timer fires, so it includes later edits.
    m_cancelPending = m_scheduler(&m_timerContext, delay, [this] {
        m_cancelPending = nullptr;
        saveNow();
    });
}

void FocusDraftKeeper::saveNow()
{
    cancel();
    if (m_suppressed)
        return;
    if (const std::optional<DraftStore::FocusMemoDraft> draft = m_snapshot()) {
        m_store.saveFocusDraftInBackground(*draft, m_date, m_seqNumber);
        return;
    }
    m_store.clearFocusDraftInBackground(m_date, m_seqNumber, m_memoId);
}

void FocusDraftKeeper::saveSynchronously()
{
    cancel();
    if (m_suppressed)
        return;
    if (const std::optional<DraftStore::FocusMemoDraft> draft = m_snapshot())
        m_store.saveFocusDraft(*draft, m_date, m_seqNumber);
    else
        m_store.clearFocusDraft(m_date, m_seqNumber, m_memoId);
}

void FocusDraftKeeper::cancel()
{
    if (m_cancelPending) {
        m_cancelPending();
        m_cancelPending = nullptr;
    }
}

void FocusDraftKeeper::clear()
{
    cancel();
    // Does not look at m_suppressed, so the draft can still be removed after suppress().
    m_store.clearFocusDraftInBackground(m_date, m_seqNumber, m_memoId);
}

void FocusDraftKeeper::suppress()
{
    cancel();
    m_suppressed = true;
}
