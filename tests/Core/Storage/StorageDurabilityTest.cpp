#include "CrashWriter/CrashWriterBody.h"
#include "CrashWriter/StepFixture.h"

#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/StartupRecovery.h"
#include "support/NumberedFocusDrafts.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Committed {
    int seqNumber = 0;
    int revision = 0;
};

// Reads "<number> <memo id> <revision>" lines the writer printed after complete changes.
void recordCompletedChanges(const QByteArray &output, QHash<QString, Committed> &committed)
{
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue; // the last, unfinished line of a killed writer
        const QString memoId = QString::fromLatin1(fields.at(1));
        Committed &entry = committed[memoId];
        entry.seqNumber = fields.at(0).toInt();
        entry.revision = std::max(entry.revision, fields.at(2).toInt());
    }
}

// Every memo and version file parses and holds a whole body; every change the writer
// reported is on disk (or a later one); no memo exists twice.
void expectIntactRoot(const TempRoot &root, const QHash<QString, Committed> &committed, int round, bool withVersions)
{
    for (const QString &file : root.files()) {
        if (!withVersions && file.startsWith(QStringLiteral(".versions/")))
            continue;
        const QString name = QFileInfo(file).fileName();
        if (name.startsWith(QLatin1Char('.'))) {
            EXPECT_TRUE(name.startsWith(QStringLiteral(".zavelo-")) && name.endsWith(QStringLiteral(".tmp")))
                << "round " << round << ": " << file.toStdString();
            continue;
        }
        ASSERT_TRUE(name.endsWith(QStringLiteral(".md"))) << "round " << round << ": " << file.toStdString();
        try {
            const auto parsed = MemoFrontmatterParser::parse(FileKit::readUtf8(root.filePath(file), ReadLimits::memoText));
            EXPECT_TRUE(CrashWriterBody::revision(parsed.body).has_value())
                << "round " << round << ": torn body in " << file.toStdString();
        } catch (const std::exception &error) {
            ADD_FAILURE() << "round " << round << ": " << file.toStdString() << " does not parse: " << error.what();
        }
    }

    const QList<Memo> memos = DayStore(DiskPaths(root.path())).listMemos(QDate(2024, 3, 5));
    QHash<QString, Memo> onDisk;
    for (const Memo &memo : memos) {
        ASSERT_TRUE(memo.memoId.has_value());
        EXPECT_FALSE(onDisk.contains(*memo.memoId)) << "round " << round << ": memo stored twice";
        onDisk.insert(*memo.memoId, memo);
    }
    for (auto entry = committed.cbegin(); entry != committed.cend(); ++entry) {
        const auto found = onDisk.constFind(entry.key());
        ASSERT_NE(found, onDisk.cend()) << "round " << round << ": a created memo was lost";
        EXPECT_EQ(found->seqNumber, entry->seqNumber) << "round " << round;
        EXPECT_GE(CrashWriterBody::revision(found->body).value_or(-1), entry->revision)
            << "round " << round << ": a committed change was lost";
    }
}

TEST(StorageDurability, WritersKilledAtRandomPointsNeverLoseOrTearACommittedChange)
{
    const QString writer = QStringLiteral(ZAVELO_BINARY_DIR "/tests/StorageCrashWriter");
    ASSERT_TRUE(QFileInfo(writer).isExecutable()) << writer.toStdString();
    TempRoot root;
    QHash<QString, Committed> committed;
    QRandomGenerator random(20240305);
    // A fixed number of kills, so the test checks the same amount on a slow machine.
    constexpr int kRounds = 8;
    int rounds = 0;
    for (; rounds < kRounds; ++rounds) {
        QProcess process;
        process.start(writer, {root.path(), QString::number(rounds + 1)});
        ASSERT_TRUE(process.waitForStarted());
        // Kill at a random moment of a later change, after a random number of completed
        // ones: the writer is then anywhere in it (check, version, temporary file, rename,
        // folder sync). The moment is drawn over the time the last change took.
        const int killAfter = 1 + int(random.bounded(3));
        QByteArray output;
        QElapsedTimer sinceLine;
        sinceLine.start();
        qint64 changeMs = 1;
        while (output.count('\n') < killAfter) {
            ASSERT_TRUE(process.waitForReadyRead(20000)) << "the writer stopped: " << process.readAllStandardError().toStdString();
            output += process.readAllStandardOutput();
            changeMs = std::max<qint64>(1, sinceLine.restart());
        }
        process.waitForFinished(int(random.bounded(int(changeMs))));
        process.kill(); // SIGKILL: no handler, no flush, no clean-up
        process.waitForFinished();
        output += process.readAllStandardOutput();
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit);

        recordCompletedChanges(output, committed);
        // Version files are written once and never changed: checking them at the end is enough.
        expectIntactRoot(root, committed, rounds, false);
        if (::testing::Test::HasFailure())
            return;
    }
    expectIntactRoot(root, committed, rounds, true);
    EXPECT_GE(committed.size(), 4);
    EXPECT_FALSE(root.files().filter(QStringLiteral(".versions/")).isEmpty());
}

// Where each memo of the step fixture is after a restart, by its body: "<day>" or "trash",
// once per place it was found. Its listed attachment files must be beside it: in its day
// folder, or in its trash entry.
QMultiHash<QString, QString> placesOfFixtureMemos(DayStore &store, const QString &label)
{
    QMultiHash<QString, QString> places;
    for (const QDate &day : store.listAllDates()) {
        for (const Memo &memo : store.listMemos(day)) {
            places.insert(memo.body, day.toString(Qt::ISODate));
            for (const QString &name : memo.attachments())
                EXPECT_TRUE(QFileInfo::exists(store.paths().attachmentDir(day) + QLatin1Char('/') + name))
                    << label.toStdString() << ": " << memo.body.toStdString() << " misses " << name.toStdString();
        }
    }
    for (const DayStore::TrashEntry &entry : store.listTrash()) {
        places.insert(entry.memo.body, QStringLiteral("trash"));
        for (const QString &name : entry.memo.attachments())
            EXPECT_TRUE(QFileInfo::exists(store.paths().trashDir() + QLatin1Char('/') + entry.trashSubdir
                                          + QStringLiteral("/attachments/") + name))
                << label.toStdString() << ": trashed " << entry.memo.body.toStdString() << " misses "
                << name.toStdString();
    }
    return places;
}

// Scratch of the storage and the backups anywhere below `folder` (the data root and the
// folder beside it that holds backups' work folders).
QStringList scratchBelow(const QString &folder)
{
    static const QRegularExpression scratch(QStringLiteral(
        "(^\\.zavelo-.*\\.tmp$)|(^\\.zavelo-archive-)|(^\\.zavelo-backup-work-)|(^\\.zavelo-staging-)|(^\\.pending-)"
        "|(^memo-move-)|(^zi[A-Za-z0-9]{6}$)"));
    QStringList found;
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (scratch.match(QFileInfo(path).fileName()).hasMatch())
            found.append(path.mid(folder.size() + 1));
    }
    return found;
}

// The application dies after any file step of a trash move, a move, a restore of a trashed
// memo, a backup or the restore of a backup, one step after the other; after a restart's
// recovery every memo is listed exactly once, in its day or in the trash, with its files, the
// backups are there, and none of the storage's scratch is left. A restore cut anywhere ends
// in one whole journal, the one from before it or the restored one, and the journal from
// before it stays whole beside a restored one, in its rescue folder, which the user is told of.
TEST(StorageDurability, EveryStepOfATrashMoveAMoveARestoreABackupAndTheRestoreOfABackupCanBeCutShort)
{
    const QString writer = QStringLiteral(ZAVELO_BINARY_DIR "/tests/StorageCrashWriter");
    ASSERT_TRUE(QFileInfo(writer).isExecutable()) << writer.toStdString();
    TempRoot temp;
    const QString fixture = temp.filePath(QStringLiteral("fixture"));
    {
        ASSERT_TRUE(QDir().mkpath(fixture));
        DayStore builder{DiskPaths(fixture)};
        StepFixture::build(builder);
    }
    const struct {
        const char *operation;
        // Where the memo the operation acts on is once it has run whole.
        const char *body;
        const char *endsIn;
    } cases[] = {
        {"trash", "trash me", "trash"},
        {"move", "move me", "2024-03-06"},
        {"restore", "restore me", "2024-03-05"},
        {"backup", "shares", "2024-03-05"},
        {"restore-backup", "shares", "2024-03-05"},
    };
    // The writers side by side: each runs its steps one after the other.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const auto &c : cases) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(
            writer,
            {QStringLiteral("steps"), fixture, temp.filePath(QLatin1String(c.operation)), QLatin1String(c.operation)});
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const auto &c = cases[i];
        QProcess &process = *writers[i];
        const QString runs = temp.filePath(QLatin1String(c.operation));
        ASSERT_TRUE(process.waitForFinished(300000)) << c.operation;
        ASSERT_EQ(process.exitCode(), 0) << c.operation << ": " << process.readAllStandardOutput().toStdString();
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        ASSERT_TRUE(lines.last().endsWith(" done")) << c.operation;
        EXPECT_GE(lines.size(), 4) << c.operation << ": every operation takes a few steps";

        for (const QByteArray &line : lines) {
            const QByteArray steps = line.split(' ').first();
            const bool completed = line.endsWith(" done");
            const std::string label = std::string(c.operation) + " stopped after step " + steps.toStdString();
            // The root in a folder of its own: backups put their work folders beside it.
            const QString run = runs + QLatin1Char('/') + QString::fromLatin1(steps);
            const QString root = run + QStringLiteral("/data");
            const bool swapCut = !QFileInfo::exists(root);

            // The restart as the application makes it: the root readied before anything makes
            // it, then, holding the root, the sweep of temporary files the application starts at
            // once, and the recovery of the start-up maintenance.
            const std::optional<QString> told = StartupRecovery::prepareRoot(DiskPaths(root));
            const DataRootLock lock(root);
            ASSERT_TRUE(lock.isHeld()) << label;
            DayStore store{DiskPaths(root)};
            const BackupManager backups(root, StepFixture::maxBackups);
            StartupRecovery::removeLeftoverTemporaries(store.paths());
            StartupRecovery(store.paths(), store, backups).run();
            if (swapCut) {
                ASSERT_TRUE(told) << label;
                EXPECT_TRUE(told->contains(QStringLiteral("恢复没有完成"))) << label << ": " << told->toStdString();
            }

            const QMultiHash<QString, QString> places = placesOfFixtureMemos(store, QString::fromStdString(label));
            for (const QString &body : StepFixture::bodies)
                EXPECT_EQ(places.count(body), 1) << label << ": " << body.toStdString() << " is in "
                                                 << places.values(body).join(QLatin1Char(' ')).toStdString();
            // Of a restored backup's two journals, only the one from before it holds the memo
            // written after the backup.
            const bool restoresABackup = QLatin1String(c.operation) == QLatin1String("restore-backup");
            const bool journalFromBefore = places.contains(StepFixture::afterTheBackup);
            const bool restored = restoresABackup && !journalFromBefore;
            EXPECT_EQ(places.size(), StepFixture::bodies.size() + (journalFromBefore ? 1 : 0)) << label;
            if (completed) {
                EXPECT_EQ(places.value(QLatin1String(c.body)), QLatin1String(c.endsIn)) << label;
                EXPECT_EQ(restored, restoresABackup) << label;
            }
            const QStringList rescues =
                QDir(run).entryList({QStringLiteral(".zavelo-rescue-*")}, QDir::Dirs | QDir::Hidden);
            ASSERT_EQ(rescues.size(), restored ? 1 : 0) << label;
            // The restore's process never told the user: a swap that completed is told at the
            // start, with where the journal from before it is.
            EXPECT_EQ(told.has_value(), swapCut || restored) << label << ": " << told.value_or(QString()).toStdString();
            if (restored && told) {
                const QString rescuePath = QDir(QFileInfo(run).canonicalFilePath()).filePath(rescues.first());
                EXPECT_TRUE(told->contains(rescuePath)) << label << ": " << told->toStdString();
            }
            for (const QString &rescue : rescues) {
                DayStore before{DiskPaths(QDir(run).filePath(rescue))};
                EXPECT_EQ(placesOfFixtureMemos(before, QString::fromStdString(label)).size(),
                          StepFixture::bodies.size() + 1)
                    << label << ": the journal from before the restore";
            }
            EXPECT_EQ(scratchBelow(run), QStringList())
                << label << ": " << scratchBelow(run).join(QLatin1Char(' ')).toStdString();
            EXPECT_FALSE(backups.listBackups().isEmpty()) << label << ": the archives stay with the journal";
            EXPECT_LE(backups.listBackups().size(), StepFixture::maxBackups) << label;
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Draft changes still queued as the process exits are written while its statics are
// destroyed, by the drafts' thread its exit joins, and the exit stays clean.
TEST(StorageDurability, DraftChangesStillQueuedAtTheProcessExitAreWrittenAndTheExitIsClean)
{
    const TempRoot root;
    constexpr int count = 5;
    QProcess writer;
    writer.start(QStringLiteral(ZAVELO_BINARY_DIR "/tests/DraftExitWriter"), {root.path(), QString::number(count)});
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    const DraftStore drafts{DiskPaths(root.path())};
    for (int number = 1; number <= count; ++number) {
        const std::optional<DraftStore::FocusMemoDraft> draft =
            drafts.loadFocusDraft(QDate(2025, 3, 9), number, NumberedFocusDrafts::memoId(number));
        ASSERT_TRUE(draft.has_value()) << number;
        EXPECT_EQ(draft->bodyText, NumberedFocusDrafts::body(number));
    }
}
} // namespace
