#pragma once

#include "Core/Storage/Backup/BackupLeftOut.h"
#include "Core/Storage/DiskPaths.h"

#include <QList>
#include <QSettings>
#include <QStringList>
#include <optional>

class BackupManager;
class DayStore;

// Brings the data root up to date once per start: first puts right what a process that
// died left (StartupRecovery, only while this process holds the root), then converts a
// legacy one-file-per-day layout, strips legacy colour markup once per installation (after a safety backup),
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
        // What the safety backup this run made left out; nothing when it made none.
        std::optional<QList<BackupLeftOut>> backupLeftOut = std::nullopt;

        bool operator==(const Result &) const = default;
    };

    // Set once the colour clean-up has run; the next start skips it (and its backup).
    static inline const QString didCleanColorSpansKey = QStringLiteral("didCleanColorSpans_v1");
    // The safety backup of a colour clean-up that has not finished yet: a clean-up stopped
    // by a quit resumes behind that archive, while it is still there, instead of another.
    static inline const QString colorCleanUpBackupKey = QStringLiteral("colorSpanCleanUpBackup_v1");
    // Removed at every run, in this order.
    static const QStringList &legacyDefaultsKeys();
    // The tag of a memo made for a stray recording.
    static inline const QString voiceTag = QStringLiteral("语音");

    // `holdsRoot`: this process holds the root's lock (DataRootLock::isHeld()); only then
    // is what other processes left behind put right.
    StartupMaintenance(DiskPaths paths, DayStore &dayStore, BackupManager &backupManager, bool holdsRoot);

    // Throws only CancellationError, at the checks between its steps; what earlier steps
    // wrote stays.
    Result run();

private:
    bool migrateLegacyLayout() const;
    // True when the clean-up changed a memo. Passes a cancellation on; any other failure
    // (a failed backup, in practice) is logged and the clean-up waits for the next start.
    // `backupLeftOut` is set to what its safety backup left out when it made one.
    bool cleanColorSpansOnce(std::optional<QList<BackupLeftOut>> &backupLeftOut);
    bool upgradeSchema() const;
    int restoreStrayRecordings() const;
    void removeLegacyDefaults() const;

    // The safety backup before the colour clean-up: the one an interrupted clean-up made,
    // when it is still in the backups folder, else a new one, whose left-out entries it returns.
    std::optional<QList<BackupLeftOut>> backUpBeforeColorCleanUp(QSettings &defaults) const;

    DiskPaths m_paths;
    DayStore &m_dayStore;
    BackupManager &m_backupManager;
    bool m_holdsRoot;
};
