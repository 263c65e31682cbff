/*
 * Upgrades stored memos day by day and records the schema version in the settings once a walk has
 * counted no failure. runAllMigrations() lists the memos of a day through the day store, lets
 * needsMigration() pick the stale ones and hands what migrate() returns back to the store.
 * migrate() finds its steps in the table migrations() builds, by the version a step starts from. A
 * walk can be repeated: memos already written back at the current version are skipped.
 */
#include "Core/Storage/SchemaMigrator.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/Logger.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/IdentityBackfillMigration.h"
#include "Core/Storage/NoOpMigration.h"

#include <algorithm>

SchemaMigrator::MigrationStats SchemaMigrator::runAllMigrations(DayStore &dayStore, QSettings &defaults,
                                                                const std::function<bool()> &isCancelled)
{
    MigrationStats stats;
    if (defaults.value(lastMigratedSchemaVersionKey, 0).toLongLong() >= Memo::currentSchemaVersion)
        return stats;

    for (const QDate &day : dayStore.listAllDates()) {
        if (isCancelled && isCancelled()) {
            ++stats.failed; // keeps the version unrecorded: the next start walks again
            break;
        }
        const MigrationContext context{day};
        QList<Memo> memos;
        try {
            memos = dayStore.listMemos(day);
        } catch (const std::exception &) {
            continue;
        }
        for (const Memo &memo : memos) {
            if (!needsMigration(memo)) {
                ++stats.skipped;
                continue;
            }
            try {
                // The memo as it was listed goes along as the baseline of the checked update.
                // migrate() runs inside the try too, so a step that throws costs only this memo
                // and the walk goes on.
                dayStore.updateMemo(migrate(memo, context), day, memo);
                ++stats.migrated;
            } catch (...) {
                ++stats.failed;
                qCCritical(Logger::storage).noquote()
                    << QStringLiteral("SchemaMigrator: 写回失败 %1 #%2：%3")
                           .arg(Logger::privateValue(DateKit::dayText(day)))
                           .arg(memo.seqNumber)
                           .arg(Logger::privateValue(ZaveloError::describe(std::current_exception())));
            }
        }
    }

    if (stats.failed == 0) {
        defaults.setValue(lastMigratedSchemaVersionKey, Memo::currentSchemaVersion);
        // Writes the version out now instead of leaving it to a later automatic save.
        defaults.sync();
    }
    return stats;
}

bool SchemaMigrator::needsMigration(const Memo &memo)
{
    return memo.schemaVersion.value_or(0) < Memo::currentSchemaVersion;
}

Memo SchemaMigrator::migrate(const Memo &memo, const MigrationContext &context)
{
    qint64 version = memo.schemaVersion.value_or(0);
    Memo result = memo;
    // Each pass raises the version, even where no step starts from it, so the loop ends. A memo
    // without a version starts at 0 and takes the backfill to 1, then the no-op step from 1 if the
    // current version is higher still.
    while (version < Memo::currentSchemaVersion) {
        const auto &steps = migrations();
        const auto step = std::find_if(steps.begin(), steps.end(), [version](const auto &candidate) {
            return candidate->fromVersion() == version;
        });
        if (step != steps.end()) {
            result = (*step)->apply(result, context);
            version = (*step)->fromVersion() + 1;
        } else {
            // No step starts below 0, so a negative version reaches 0 unchanged; jump there
            // instead of counting up from as far down as -2^63.
            version = version < 0 ? 0 : version + 1;
        }
        // Stamped here after each pass, so the result carries the version reached whether or not a
        // step set it.
        result.schemaVersion = version;
    }
    return result;
}

const std::vector<std::unique_ptr<MemoSchemaMigration>> &SchemaMigrator::migrations()
{
    static const std::vector<std::unique_ptr<MemoSchemaMigration>> steps = [] {
        std::vector<std::unique_ptr<MemoSchemaMigration>> list;
        list.push_back(std::make_unique<IdentityBackfillMigration>());
        list.push_back(std::make_unique<NoOpMigration>(1));
        return list;
    }();
    return steps;
}
