#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"

#include <chrono>
#include <functional>

// Writes the composer's draft file: 700 ms after the last change in the background, so
// typing never waits for the disk, or at once and before returning when something is about
// to read it (quit, hide, deactivation, maintenance, a send). All of it joins the drafts'
// one line, so a later save or clear always lands after an earlier one. Main thread only.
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
    // Writes the draft now; a save still waiting is dropped.
    void saveNow();
    // Drops a save still waiting.
    void cancel();
    // Removes the draft file.
    void clear();

private:
    DraftStore m_store;
    Snapshot m_snapshot;
    TimerKit::Scheduler m_scheduler;
    TimerKit::CancelAction m_cancelPending;
};
