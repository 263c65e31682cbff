#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"

#include <QDate>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

// Writes the focus draft of one memo: 600 ms after the last change in the background, at
// once when asked or when the editor closes, also in the background, or synchronously before
// the process ends or the data is replaced. Everything joins the
// drafts' one line, so a clear always lands after every save made before it. Once
// suppressed (saved or discarded) it writes nothing any more. Main thread only.
class FocusDraftKeeper {
public:
    static constexpr std::chrono::milliseconds delay{600};
    // The draft to write, or nothing when the editor equals the memo (the file then goes).
    using Snapshot = std::function<std::optional<DraftStore::FocusMemoDraft>()>;

    FocusDraftKeeper(DraftStore store, TimerKit::Scheduler scheduler, QDate date, int seqNumber,
                     std::optional<QString> memoId, Snapshot snapshot);
    ~FocusDraftKeeper();
    FocusDraftKeeper(const FocusDraftKeeper &) = delete;
    FocusDraftKeeper &operator=(const FocusDraftKeeper &) = delete;

    std::optional<DraftStore::FocusMemoDraft> load() const;

    // Restarts the wait for the background write.
    void schedule();
    // Writes (or removes) the draft in the background now; a waiting write is dropped.
    void saveNow();
    // The same, returning once it is on disk.
    void saveSynchronously();
    // Drops a waiting write.
    void cancel();
    // Removes the draft file in the background, after every write queued before.
    void clear();
    // No more writes for the rest of the editor's life.
    void suppress();
    bool isSuppressed() const { return m_suppressed; }

private:
    DraftStore m_store;
    TimerKit::Scheduler m_scheduler;
    QDate m_date;
    int m_seqNumber;
    std::optional<QString> m_memoId;
    Snapshot m_snapshot;
    TimerKit::CancelAction m_cancelPending;
    bool m_suppressed = false;
    // Owns the waiting write's timer: it goes with this object.
    QObject m_timerContext;
};
