#pragma once

#include "Core/Storage/DiskPaths.h"

#include <QStringList>

class BackupManager;
class DayStore;

// Brings the data root up to date once per start: converts a legacy one-file-per-day
// layout, strips legacy colour markup once per installation (after a safety backup),
// upgrades every memo to the current schema, turns voice recordings that lost their memo
// into memos tagged "语音", and removes user defaults nothing reads any more.
//
// run() blocks for the whole maintenance: call it off the main thread, on a thread whose
// interruption request cancels it (StartupCoordinator::background). Every change goes
// through the data root's write queue.
class StartupMaintenance {
public:
    struct Result {
        // Memo files were written by any step.
        bool changed = false;
        // Recordings turned into memos by this run.
        int restoredAudio = 0;

        bool operator==(const Result &) const = default;
    };

    // Set once the colour clean-up has run; the next start skips it (and its backup).
    static inline const QString didCleanColorSpansKey = QStringLiteral("didCleanColorSpans_v1");
    // Removed at every run, in this order.
    static const QStringList &legacyDefaultsKeys();
    // The tag of a memo made for a stray recording.
    static inline const QString voiceTag = QStringLiteral("语音");

    StartupMaintenance(DiskPaths paths, DayStore &dayStore, BackupManager &backupManager);

    // Throws only CancellationError, at the checks between its steps; what earlier steps
    // wrote stays.
    Result run();

private:
    bool migrateLegacyLayout() const;
    // True when the clean-up changed a memo. Passes a cancellation on; any other failure
    // (a failed backup, in practice) is logged and the clean-up waits for the next start.
    bool cleanColorSpansOnce();
    bool upgradeSchema() const;
    int restoreStrayRecordings() const;
    void removeLegacyDefaults() const;

    DiskPaths m_paths;
    DayStore &m_dayStore;
    BackupManager &m_backupManager;
};
