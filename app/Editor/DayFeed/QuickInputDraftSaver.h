#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"

#include <QFuture>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

// Writes the composer's draft file: 700 ms after the last change, or at once when the
// composer is left or sends (a send, a hide, a deactivation), both in the background so the
// window never waits for the disk, or before returning when the process ends or the data is
// about to be replaced (quit, maintenance). All of it joins the drafts' one line, so a later
// save or clear always lands after an earlier one, and a load sees a queued save at once.
// Saves are numbered as they take their snapshot, and the newest known to be on the disk is
// kept with what it holds: a failed one leaves the file of an earlier one whole. Main thread
// only.
class QuickInputDraftSaver {
public:
    static constexpr std::chrono::milliseconds delay{700};
    // The composer's state as a draft record, read when the save runs.
    using Snapshot = std::function<DraftStore::QuickInputDraft()>;
    // Told on the main thread when a save has reached the disk.
    using Landed = std::function<void()>;

    QuickInputDraftSaver(DraftStore store, Snapshot snapshot, TimerKit::Scheduler scheduler, Landed landed = {});
    ~QuickInputDraftSaver();
    QuickInputDraftSaver(const QuickInputDraftSaver &) = delete;
    QuickInputDraftSaver &operator=(const QuickInputDraftSaver &) = delete;

    // Restarts the wait for the background save.
    void schedule();
    // Queues the draft's write now; a save still waiting is dropped. The future finishes
    // once the draft is on the disk (or its write failed, which is logged), after the main
    // thread has been told of its landing.
    QFuture<void> saveSoon();
    // Writes the draft now and returns once it is on the disk; a save still waiting is dropped.
    void saveNow();
    // Drops a save still waiting.
    void cancel();

    // Whether the draft on the disk holds `content` (QuickInputDraft::holds()), as far as
    // this run knows: from its newest save that landed, or from the draft a load found there;
    // before either, nothing is known to be there.
    bool diskHolds(const DraftStore::QuickInputContent &content) const;
    // The draft a load found on the disk: what diskHolds() weighs against until a save lands,
    // unless a save of this run is on its way or failed (the file is then not known).
    void readFromDisk(const DraftStore::QuickInputDraft &draft);

private:
    QFuture<void> write();
    void landed(quint64 number, const DraftStore::QuickInputDraft &draft);

    DraftStore m_store;
    Snapshot m_snapshot;
    TimerKit::Scheduler m_scheduler;
    Landed m_landed;
    TimerKit::CancelAction m_cancelPending;
    quint64 m_saves = 0;
    quint64 m_newestOnDisk = 0;
    std::optional<DraftStore::QuickInputDraft> m_onDisk;
    // Owns the waiting save's timer: it goes with this object.
    QObject m_timerContext;
};
