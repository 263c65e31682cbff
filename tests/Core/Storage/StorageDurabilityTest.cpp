#include "CrashWriter/CrashWriterBody.h"

#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileKit.h"
#include "support/TempRoot.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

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
            const auto parsed = MemoFrontmatterParser::parse(FileKit::readUtf8(root.filePath(file)));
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

} // namespace
