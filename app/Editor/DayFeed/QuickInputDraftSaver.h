#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"

#include <QFuture>
#include <QObject>
#include <chrono>
#include <functional>

// Writes the composer's draft file: 700 ms after the last change, or at once when the
// composer is left or sends (a send, a hide, a deactivation), both in the background so the
// window never waits for the disk, or before returning when the process ends or the data is
// about to be replaced (quit, maintenance). All of it joins the drafts' one line, so a later
// save or clear always lands after an earlier one, and a load sees a queued save at once.
// Main thread only.
class QuickInputDraftSaver {
public:
    static constexpr std::chrono::milliseconds delay{700};
    // The composer's state as a draft record, read when the save runs.
    using Snapshot = std::function<DraftStore::QuickInputDraft()>;

    QuickInputDraftSaver(DraftStore store, Snapshot snapshot, TimerKit::Scheduler scheduler);
    ~QuickInputDraftSaver();
    QuickInputDraftSaver(const QuickInputDraftSaver &) = delete;
    QuickInputDraftSaver &operator=(const QuickInputDraftSaver &) = delete;

    // Restarts the wait for the background save.
    void schedule();
    // Queues the draft's write now; a save still waiting is dropped. The future finishes
    // once the draft is on the disk (or its write failed, which is logged).
    QFuture<void> saveSoon();
    // Writes the draft now and returns once it is on the disk; a save still waiting is dropped.
    void saveNow();
    // Drops a save still waiting.
    void cancel();

private:
    DraftStore m_store;
    Snapshot m_snapshot;
    TimerKit::Scheduler m_scheduler;
    TimerKit::CancelAction m_cancelPending;
    // Owns the waiting save's timer: it goes with this object.
    QObject m_timerContext;
};
