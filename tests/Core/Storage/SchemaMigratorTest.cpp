/*
 * Runs the schema migration over memo files in a temporary root and checks the files, the returned
 * counts and the version recorded in the settings. A typical test writes raw files, calls run()
 * and compares the three counts, which stand for migrated, skipped and failed memos in that order,
 * then reads the files back. The recorded version is the gate: once it is 2 or more a run does
 * nothing, while a run with failures leaves it unset so that the next one walks again. Tests of
 * single rules call the backfill step or migrate() directly on memos that were never on disk.
 */
#include "Core/Storage/SchemaMigrator.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/IdentityBackfillMigration.h"
#include "Core/Storage/VersionStore.h"
#include "support/LogCapture.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Stats = SchemaMigrator::MigrationStats;
using StorageTestKit::day1;
using StorageTestKit::day2;

// A memo file from before identities existed: no schema version, id, times or source.
QByteArray legacyFile(const QString &time, const QString &body)
{
    // Both values go in with one arg() call, so a "%1" or "%2" inside the time or body would stay
    // as it is instead of being replaced in a second pass.
    return QStringLiteral("---\ntime: '%1'\ntags:\n- 旧\n---\n\n%2").arg(time, body).toUtf8();
}

QString localTimestamp(const QDate &day, const QTime &time)
{
    // The date and time are taken in the machine's local zone, so the expected texts hold wherever
    // the tests run.
    return Memo::isoTimestamp(QDateTime(day, time));
}

// The settings live in a folder of their own, so recording a version never shows up in a snapshot
// of the memo root. Members are destroyed in reverse order: the QSettings object, which may still
// write its file at the end, goes before the folder that holds it.
class SchemaMigratorTest : public ::testing::Test {
protected:
    Stats run(const std::function<bool()> &isCancelled = {}) { return SchemaMigrator::runAllMigrations(store, defaults, isCancelled); }
    // Returns 0 when nothing was recorded, which is how the tests tell an unfinished migration
    // from a finished one.
    qint64 recordedVersion() const
    {
        return defaults.value(SchemaMigrator::lastMigratedSchemaVersionKey, 0).toLongLong();
    }
    // Dereferences the store's result without a check, so ask only for a memo that exists and can
    // be read.
    Memo read(const QDate &day, int seqNumber) const { return *store.memoStore().read(day, seqNumber); }

    TempRoot root;
    TempRoot settingsFolder;
    QSettings defaults{settingsFolder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    DayStore store{DiskPaths(root.path())};
};

TEST_F(SchemaMigratorTest, ARecordedVersionOfTwoOrMoreMakesTheRunDoNothing)
{
    // This memo would be upgraded by any real walk, so an unchanged snapshot proves that the walk
    // did not start.
    root.write(StorageTestKit::dayRelative(day1, QStringLiteral("001.md")), legacyFile(QStringLiteral("09:30"), QStringLiteral("a")));
    const auto before = StorageTestKit::snapshot(root);
    // 2 is the current version and 3 a newer one; the gate has to hold for both.
    for (const int recorded : {2, 3}) {
        defaults.setValue(SchemaMigrator::lastMigratedSchemaVersionKey, recorded);
        EXPECT_EQ(run(), Stats());
        EXPECT_EQ(StorageTestKit::snapshot(root), before);
    }
}

TEST_F(SchemaMigratorTest, AnEmptyRootRecordsTheCurrentVersion)
{
    // A walk without memos has no failures either, so it counts as complete and records the
    // version.
    EXPECT_EQ(run(), Stats());
    EXPECT_EQ(recordedVersion(), 2);
}

TEST_F(SchemaMigratorTest, BackfillsIdentityTimesAndSourceAndWritesVersionTwo)
{
    const QDate march5(2024, 3, 5);
    root.write(StorageTestKit::dayRelative(march5, QStringLiteral("001.md")),
               legacyFile(QStringLiteral("09:30"), QStringLiteral("早上的想法")));

    EXPECT_EQ(run(), (Stats{1, 0, 0}));

    const Memo memo = read(march5, 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^memo_[0-9a-f]{32}$")).match(memo.memoId.value_or(QString())).hasMatch())
        << memo.memoId.value_or(QString()).toStdString();
    // The day comes from the folder name and the time from the file's header: 2024-03-05 and
    // 09:30.
    const QString expected = localTimestamp(march5, QTime(9, 30));
    // The expected text comes from Memo::isoTimestamp itself, so its beginning is also checked
    // against a literal. The rest is left out of this check because it may depend on the local
    // zone.
    EXPECT_TRUE(expected.startsWith(QStringLiteral("2024-03-05T09:30:00")));
    EXPECT_EQ(memo.createdAt, expected);
    EXPECT_EQ(memo.updatedAt, expected);
    EXPECT_EQ(memo.source, QStringLiteral("zavelo"));
    EXPECT_EQ(memo.schemaVersion, 2);
    EXPECT_EQ(memo.body, QStringLiteral("早上的想法"));
    EXPECT_EQ(memo.tags, QStringList{QStringLiteral("旧")});
    EXPECT_EQ(recordedVersion(), 2);
    EXPECT_FALSE(root.exists(QStringLiteral(".versions"))) << "a schema upgrade keeps no version";
}

TEST_F(SchemaMigratorTest, AnEmptyIdentityIsReplacedOnceAndTheMemoKeepsVersionsFromThen)
{
    const QDate march5(2024, 3, 5);
    // The id is present but empty, which has to be treated like a missing one.
    root.write(StorageTestKit::dayRelative(march5, QStringLiteral("001.md")),
               QByteArray("---\nid: ''\ntime: '09:30'\n---\n\nfirst"));

    LogCapture log;
    EXPECT_EQ(run(), (Stats{1, 0, 0}));
    const Memo migrated = read(march5, 1);
    ASSERT_TRUE(migrated.memoId);
    EXPECT_TRUE(migrated.memoId->startsWith(QStringLiteral("memo_")));
    EXPECT_EQ(migrated.schemaVersion, 2);
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty()) << log.lines(QtCriticalMsg).join(QLatin1Char('\n')).toStdString();
    // With the recorded version gone the second run really walks the files. It is now the version
    // inside the memo that makes it count as skipped.
    defaults.remove(SchemaMigrator::lastMigratedSchemaVersionKey);
    EXPECT_EQ(run(), (Stats{0, 1, 0})) << "a second start finds nothing to do";

    Memo edited = migrated;
    edited.body = QStringLiteral("second");
    // The commit replaces the migrated text, and exactly one version must then be listed under the
    // identity the migration gave.
    store.commitMemo(edited, march5, migrated);
    const VersionStore versions(DiskPaths(root.path()), store.memoStore());
    EXPECT_EQ(versions.listVersions(march5, 1, edited.memoId).size(), 1);
}

TEST_F(SchemaMigratorTest, CreationTimeComesFromTheFolderDayAndTheFirstTwoNumbersOfTheTime)
{
    const QDate day(2024, 3, 5);
    struct Case {
        QString time;
        QDate date;
        QTime at;
    };
    // The time is split at colons, pieces that are not numbers are dropped, and the first two
    // numbers are hours and minutes counted from midnight of the folder day. So "25:70" is 25 h +
    // 70 min = 26:10, which is 02:10 on the next day, and "-1:30" is -60 + 30 = -30 minutes, which
    // is 23:30 on the day before. With fewer than two numbers, or with one as large as in the last
    // case, the result is midnight.
    const QList<Case> cases = {
        {QStringLiteral("09:30:45"), day, QTime(9, 30)},
        {QStringLiteral(":09::30:"), day, QTime(9, 30)},
        {QStringLiteral("x:09:30"), day, QTime(9, 30)},
        {QStringLiteral("+9:05"), day, QTime(9, 5)},
        {QStringLiteral("9"), day, QTime(0, 0)},
        {QString(), day, QTime(0, 0)},
        {QStringLiteral("早上"), day, QTime(0, 0)},
        {QStringLiteral("9:3０"), day, QTime(0, 0)}, // a full-width digit is not a number
        {QStringLiteral("25:70"), day.addDays(1), QTime(2, 10)},
        {QStringLiteral("-1:30"), day.addDays(-1), QTime(23, 30)},
        {QStringLiteral("99999999999999999:0"), day, QTime(0, 0)},
    };
    // The identity maker is passed in, so the step gives the same result each time and needs no
    // disk.
    const IdentityBackfillMigration step([] { return QStringLiteral("memo_fixed"); });
    for (const Case &c : cases) {
        Memo memo;
        memo.time = c.time;
        const Memo upgraded = step.apply(memo, MigrationContext{day});
        EXPECT_EQ(upgraded.createdAt, localTimestamp(c.date, c.at)) << c.time.toStdString();
    }
}

TEST_F(SchemaMigratorTest, PresentFieldsStayAndEmptyOnesAreFilledAsTheirRuleSays)
{
    const IdentityBackfillMigration step([] { return QStringLiteral("memo_new"); });
    const MigrationContext context{QDate(2024, 3, 5)};

    // Everything but the version is filled in, and the source differs from the default, so a step
    // that overwrote a present value would break the equality.
    Memo kept = StorageTestKit::memo(1, QStringLiteral("kept"));
    kept.source = QStringLiteral("feishu");
    kept.schemaVersion.reset();
    EXPECT_EQ(step.apply(kept, context), kept);

    // Empty and missing are not the same for each field: an empty id or source is filled, an empty
    // creation time counts as present, and a missing update time takes over the creation time
    // whatever it holds.
    Memo blank = StorageTestKit::memo(1, QStringLiteral("blank"));
    blank.memoId = QString();
    blank.source->clear();
    blank.createdAt = QString();
    blank.updatedAt.reset();
    blank.schemaVersion.reset();
    const Memo filled = step.apply(blank, context);
    EXPECT_EQ(filled.memoId, QStringLiteral("memo_new"));
    EXPECT_EQ(filled.source, QStringLiteral("zavelo"));
    EXPECT_EQ(filled.createdAt, QString()) << "an empty creation time stays empty";
    EXPECT_EQ(filled.updatedAt, QString()) << "and the missing update time copies it";
    EXPECT_EQ(filled.schemaVersion, std::nullopt) << "steps leave the version to the migrator";
}

TEST_F(SchemaMigratorTest, MigrateClimbsFromAnyVersionToTwo)
{
    const MigrationContext context{QDate(2024, 3, 5)};
    // The missing source is the probe: the backfill would fill it, so its staying empty shows that
    // a memo at version 1 does not go through that step.
    Memo atOne = StorageTestKit::memo(1, QStringLiteral("x"));
    atOne.schemaVersion = 1;
    atOne.source.reset();
    Memo expected = atOne;
    expected.schemaVersion = 2;
    EXPECT_EQ(SchemaMigrator::migrate(atOne, context), expected) << "from 1 only the version changes";

    // The smallest 64-bit number guards against a climb that raises the version one by one, which
    // would practically never end.
    for (const qint64 version : {qint64(-3), std::numeric_limits<qint64>::min()}) {
        Memo negative;
        negative.schemaVersion = version;
        const Memo upgraded = SchemaMigrator::migrate(negative, context);
        EXPECT_EQ(upgraded.schemaVersion, 2);
        EXPECT_TRUE(upgraded.memoId.has_value()) << "a negative version passes the identity backfill";
    }
    EXPECT_TRUE(SchemaMigrator::needsMigration(Memo()));
    EXPECT_FALSE(SchemaMigrator::needsMigration(expected));
}

TEST_F(SchemaMigratorTest, CountsMigratedSkippedAndUnreadableMemosAcrossDays)
{
    // One memo for each outcome: version 1 and the legacy file are migrated, version 3 is skipped,
    // and the file that is not text appears in none of the counts.
    Memo atOne = StorageTestKit::memo(1, QStringLiteral("version one"));
    atOne.schemaVersion = 1;
    Memo atThree = StorageTestKit::memo(2, QStringLiteral("from the future"));
    atThree.schemaVersion = 3;
    StorageTestKit::put(root, day1, atOne);
    StorageTestKit::put(root, day1, atThree);
    root.write(StorageTestKit::dayRelative(day2, QStringLiteral("001.md")), legacyFile(QStringLiteral("10:00"), QStringLiteral("b")));
    // The length is given explicitly: two bytes that never occur in UTF-8 plus the nine characters
    // of " not text" make 11.
    root.write(StorageTestKit::dayRelative(day2, QStringLiteral("002.md")), QByteArray("\xff\xfe not text", 11));
    const QByteArray futureFile = root.read(StorageTestKit::dayRelative(day1, QStringLiteral("002.md")));
    const QByteArray unreadable = root.read(StorageTestKit::dayRelative(day2, QStringLiteral("002.md")));

    EXPECT_EQ(run(), (Stats{2, 1, 0}));

    Memo expectedOne = atOne;
    expectedOne.schemaVersion = 2;
    EXPECT_EQ(read(day1, 1), expectedOne);
    EXPECT_EQ(root.read(StorageTestKit::dayRelative(day1, QStringLiteral("002.md"))), futureFile);
    EXPECT_EQ(root.read(StorageTestKit::dayRelative(day2, QStringLiteral("002.md"))), unreadable);
    // An unreadable file is no failure, so it does not keep the version from being recorded.
    EXPECT_EQ(recordedVersion(), 2);

    // Recorded: a later run touches nothing, not even a stale memo that arrived since.
    root.write(StorageTestKit::dayRelative(day2, QStringLiteral("003.md")), legacyFile(QStringLiteral("11:00"), QStringLiteral("c")));
    EXPECT_EQ(run(), Stats());
    EXPECT_FALSE(read(day2, 3).memoId.has_value());
}

TEST_F(SchemaMigratorTest, AMemoChangedAfterListingIsNotOverwrittenAndTheVersionIsNotRecorded)
{
    root.write(StorageTestKit::dayRelative(day1, QStringLiteral("001.md")), legacyFile(QStringLiteral("09:00"), QStringLiteral("will change")));
    root.write(StorageTestKit::dayRelative(day1, QStringLiteral("002.md")), legacyFile(QStringLiteral("10:00"), QStringLiteral("stays")));
    const QByteArray outsideEdit = legacyFile(QStringLiteral("09:00"), QStringLiteral("edited elsewhere"));

    // Holds the write queue until the migrator's first write-back waits for it, then
    // changes the file the migrator listed: the change lands between listing and writing.
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(root.path());
    // Set from inside the write job, so the run below starts only when the queue is already
    // occupied.
    std::atomic<bool> holding{false};
    std::thread outsideWriter([&] {
        coordinator.write([&] {
            holding = true;
            while (coordinator.pendingJobs() == 0)
                std::this_thread::yield();
            // listMemos gives the highest number first: 002 is written back first.
            root.write(StorageTestKit::dayRelative(day1, QStringLiteral("001.md")), outsideEdit);
        });
    });
    // Without this wait the run could finish its writes before the job begins. The job would then
    // spin for a waiting writer that never comes, and join() would hang.
    while (!holding)
        std::this_thread::yield();
    LogCapture log;

    const Stats stats = run();
    outsideWriter.join();

    // 002 was written back, while 001 no longer matched what had been listed and became the one
    // failure.
    EXPECT_EQ(stats, (Stats{1, 0, 1}));
    EXPECT_EQ(root.read(StorageTestKit::dayRelative(day1, QStringLiteral("001.md"))), outsideEdit);
    EXPECT_EQ(read(day1, 2).schemaVersion, 2);
    EXPECT_EQ(recordedVersion(), 0);
    // The critical line shows the memo's number but masks the day and the reason.
    EXPECT_EQ(log.lines(QtCriticalMsg).filter(QStringLiteral("SchemaMigrator: 写回失败 <private> #1：<private>")).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // The next start tries again and finishes.
    EXPECT_EQ(run(), (Stats{1, 1, 0}));
    // This time 001 was upgraded from the outside edit and 002 was skipped as current; with no
    // failure left the version is recorded.
    EXPECT_EQ(recordedVersion(), 2);
}

TEST_F(SchemaMigratorTest, FrozenWritesCountAsFailures)
{
    root.write(StorageTestKit::dayRelative(day1, QStringLiteral("001.md")), legacyFile(QStringLiteral("09:00"), QStringLiteral("a")));
    // The coordinator is looked up by root path, so this freezes the same one that the migrator's
    // write-back goes through.
    DataWriteCoordinator::shared(root.path()).freeze();
    EXPECT_EQ(run(), (Stats{0, 0, 1}));
    EXPECT_EQ(recordedVersion(), 0);
}

TEST_F(SchemaMigratorTest, ACancelledWalkReturnsItsCountsWithOneMoreFailure)
{
    root.write(StorageTestKit::dayRelative(day1, QStringLiteral("001.md")), legacyFile(QStringLiteral("09:00"), QStringLiteral("a")));
    root.write(StorageTestKit::dayRelative(day2, QStringLiteral("001.md")), legacyFile(QStringLiteral("09:00"), QStringLiteral("b")));
    // The first question is answered with false and the second with true, so the walk gets through
    // one memo and stops.
    int asked = 0;
    EXPECT_EQ(run([&] { return ++asked > 1; }), (Stats{1, 0, 1}));
    // The cancellation counts as a failure, which keeps the version unrecorded and lets a later
    // start finish the rest.
    EXPECT_EQ(recordedVersion(), 0);
    EXPECT_FALSE(read(day2, 1).memoId.has_value());
}

} // namespace
