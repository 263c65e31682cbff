#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/MemoSchemaMigration.h"

#include <QSettings>
#include <functional>
#include <memory>
#include <vector>

class DayStore;

// Brings every memo of a data root below the current schema version up to date: walks
// all days, passes each stale memo through the chain of steps and writes it back through
// the day store's checked update (a memo changed on disk meanwhile is not overwritten).
// Once a walk ends without a failure, the user defaults remember the version and every
// later run returns at once.
class SchemaMigrator {
public:
    struct MigrationStats {
        qint64 migrated = 0; // written back at the current version
        qint64 skipped = 0;  // already at the current version or above
        qint64 failed = 0;   // write-backs that failed, plus one for a cancelled walk

        bool operator==(const MigrationStats &) const = default;
    };

    // The schema version every memo of the root reached (an integer; missing reads as 0).
    static inline const QString lastMigratedSchemaVersionKey = QStringLiteral("zavelo.lastMigratedSchemaVersion");

    SchemaMigrator() = delete;

    // Runs on the caller's (background) thread; `defaults` must belong to that thread.
    // `isCancelled` is asked before each day. Never throws.
    static MigrationStats runAllMigrations(DayStore &dayStore, QSettings &defaults,
                                           const std::function<bool()> &isCancelled = {});

    // The memo's schema version (missing counts as 0) is below the current one.
    static bool needsMigration(const Memo &memo);
    // The memo after every step from its version up to the current one.
    static Memo migrate(const Memo &memo, const MigrationContext &context);

    // The steps in order: identity backfill from 0, then the no-op step from 1.
    static const std::vector<std::unique_ptr<MemoSchemaMigration>> &migrations();
};
