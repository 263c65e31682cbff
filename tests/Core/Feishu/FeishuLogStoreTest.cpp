/*
 * Tests a log kept as one JSON entry per line: what loads back, how appends cut the file to the
 * newest 200, and what clearing and failed writes leave behind. The tests write the file directly
 * and count its raw lines, so the state on disk can be checked apart from what a store returns.
 * Entries are made from a number, which lets each expected first and last entry be worked out by
 * subtraction.
 */
#include "Core/Feishu/FeishuLogStore.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString FeishuLogStoreTestFile = QStringLiteral(".meta/feishu-log.jsonl");

// Entry n, the same every time it is asked for.
FeishuLogEntry FeishuLogStoreTestEntry(int n)
{
    // Entry 1 has the id 1741915806_ABC123, is incoming like all odd numbers, and is stamped 250
    // ms after that second, so a lost fraction would show in comparisons.
    return {QStringLiteral("%1_ABC123").arg(1741915805 + n),
            n % 2 ? FeishuLogEntry::Direction::incoming : FeishuLogEntry::Direction::outgoing,
            QDateTime::fromMSecsSinceEpoch((1741915805LL + n) * 1000 + 250), QStringLiteral("消息 %1").arg(n)};
}

class FeishuLogStoreTest : public ::testing::Test {
protected:
    // A file of `count` good lines, entries 1 to count.
    void writeLines(int count)
    {
        QByteArray content;
        for (int n = 1; n <= count; ++n)
            content += FeishuLogStoreTestEntry(n).toJsonLine() + '\n';
        root.write(FeishuLogStoreTestFile, content);
    }
    qsizetype lineCount() const { return root.read(FeishuLogStoreTestFile).count('\n'); }
    static ino_t inode(const QString &path)
    {
        // Zeroed first, so a file that cannot be examined gives inode 0 instead of a random value.
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_ino;
    }

    TempRoot root;
    // Declared after root, because members are initialised in order and the store needs the path.
    FeishuLogStore store{DiskPaths(root.path())};
};

TEST_F(FeishuLogStoreTest, EntriesAreCompactLinesWithSecondsSince2001)
{
    FeishuLogEntry entry = FeishuLogEntry::make(FeishuLogEntry::Direction::outgoing,
                                                QDateTime::fromMSecsSinceEpoch(1741915805250), "a \"b\"\nc");
    EXPECT_TRUE(entry.id.startsWith("1741915805_"));
    // Ten digits of Unix seconds, an underscore and six characters without lower-case letters,
    // which start at position 11.
    EXPECT_EQ(entry.id.size(), 17);
    EXPECT_EQ(entry.id.mid(11), entry.id.mid(11).toUpper());
    const QByteArray line = entry.toJsonLine();
    EXPECT_FALSE(line.contains('\n'));
    // 2001 began 978307200 seconds after the Unix epoch: 1741915805.25 less that is 763608605.25.
    EXPECT_TRUE(line.contains(R"("timestamp":763608605.25)")) << line.constData();
    EXPECT_TRUE(line.contains(R"("direction":"outgoing")"));
    EXPECT_EQ(FeishuLogEntry::fromJson(line), entry);
    const auto other = FeishuLogEntry::make(FeishuLogEntry::Direction::incoming, entry.timestamp, "x");
    // Two entries of the same second share the prefix, so only the last six characters tell them
    // apart.
    EXPECT_EQ(other.id.left(11), entry.id.left(11));
    EXPECT_NE(other.id, entry.id);
}

TEST_F(FeishuLogStoreTest, SkipsLinesThatDoNotDecodeAndKeepsTheNewest200)
{
    const QByteArray good = FeishuLogStoreTestEntry(1).toJsonLine();
    // Between two good lines stand an unknown direction, a missing text, a timestamp given as a
    // string, an empty line and half an entry. Each is skipped by itself, without losing the good
    // line that follows.
    root.write(FeishuLogStoreTestFile,
               good + "\n"
                   + R"({"id":"x","direction":"sideways","timestamp":1,"text":"t"})" + "\n"
                   + R"({"id":"x","direction":"incoming","timestamp":1})" + "\n"
                   + R"({"id":"x","direction":"incoming","timestamp":"2025-03-14","text":"t"})" + "\n\n"
                   + good.left(good.size() / 2) + "\n" + FeishuLogStoreTestEntry(2).toJsonLine() + "\n");
    EXPECT_EQ(store.load(), (QList<FeishuLogEntry>{FeishuLogStoreTestEntry(1), FeishuLogStoreTestEntry(2)}));

    FeishuLogStore fresh{DiskPaths(root.path())};
    writeLines(250);
    const auto loaded = fresh.load();
    ASSERT_EQ(loaded.size(), 200);
    // Of 250 lines the first 50 are passed over, which leaves 51 to 250.
    EXPECT_EQ(loaded.first(), FeishuLogStoreTestEntry(51));
    EXPECT_EQ(loaded.last(), FeishuLogStoreTestEntry(250));
    EXPECT_EQ(lineCount(), 250) << "loading never rewrites";
}

TEST_F(FeishuLogStoreTest, AppendsAddLinesAndTrimAtomicallyLoadedOrNot)
{
    // The bridge appends while nobody opens the log page: the file must not grow for ever.
    writeLines(250);
    store.append(FeishuLogStoreTestEntry(251));
    EXPECT_EQ(lineCount(), 200) << "an append to a store that never loaded trims too";
    // 251 entries less the oldest 51 leaves 52 to 251, read here by a new store so that the result
    // comes from the file.
    EXPECT_EQ(FeishuLogStore(DiskPaths(root.path())).load().first(), FeishuLogStoreTestEntry(52));

    writeLines(250);
    FeishuLogStore loaded{DiskPaths(root.path())};
    ASSERT_EQ(loaded.load().size(), 200);
    const ino_t before = inode(loaded.filePath());
    loaded.append(FeishuLogStoreTestEntry(252));
    EXPECT_EQ(lineCount(), 200);
    EXPECT_NE(inode(loaded.filePath()), before) << "the rewrite replaces the file in one step";
    const auto entries = loaded.load();
    // The store had loaded 51 to 250; adding 252 makes 201 entries, so 51 drops out.
    EXPECT_EQ(entries.first(), FeishuLogStoreTestEntry(52));
    EXPECT_EQ(entries.last(), FeishuLogStoreTestEntry(252));
    EXPECT_EQ(FeishuLogStore(DiskPaths(root.path())).load(), entries);

    writeLines(198);
    FeishuLogStore nearlyFull{DiskPaths(root.path())};
    ASSERT_EQ(nearlyFull.load().size(), 198);
    // These two fill the log to exactly 200 without a trim; entry 201 below is the first to push
    // one out.
    nearlyFull.append(FeishuLogStoreTestEntry(199));
    nearlyFull.append(FeishuLogStoreTestEntry(200));
    EXPECT_EQ(lineCount(), 200);
    nearlyFull.append(FeishuLogStoreTestEntry(201));
    EXPECT_EQ(lineCount(), 200);
    EXPECT_EQ(nearlyFull.load().last(), FeishuLogStoreTestEntry(201));
}

TEST_F(FeishuLogStoreTest, MissingFileClearAndFirstAppend)
{
    EXPECT_TRUE(store.load().isEmpty());
    store.clear();
    // Neither loading nor clearing may create the folder; the first append does.
    EXPECT_FALSE(root.exists(".meta"));
    store.append(FeishuLogStoreTestEntry(1));
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(store.load(), QList<FeishuLogEntry>{FeishuLogStoreTestEntry(1)});

    store.clear();
    EXPECT_FALSE(root.exists(FeishuLogStoreTestFile));
    EXPECT_TRUE(store.load().isEmpty());
    store.append(FeishuLogStoreTestEntry(2));
    // Entry 1 must not come back: clearing has to forget what the store held as well as delete the
    // file.
    EXPECT_EQ(store.load(), QList<FeishuLogEntry>{FeishuLogStoreTestEntry(2)});
}

TEST_F(FeishuLogStoreTest, AnUnwritableLogDropsTheEntryAndSaysSo)
{
    LogCapture log;
    // With a directory at this path the file cannot be opened for writing, so the append is bound
    // to fail.
    QDir(root.path()).mkpath(FeishuLogStoreTestFile); // a folder where the file belongs
    EXPECT_TRUE(store.load().isEmpty());
    store.append(FeishuLogStoreTestEntry(1));
    // An entry that never reached the disk is not returned by the store either.
    EXPECT_TRUE(store.load().isEmpty());
    // The reason is shown in the clear: it names the log file, never the user's writing.
    const QStringList failures = log.lines(QtCriticalMsg).filter("com.corvane.Zavelo.feishu: 日志追加失败：");
    ASSERT_EQ(failures.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(failures.first().contains("feishu-log.jsonl")) << failures.first().toStdString();
    EXPECT_TRUE(QFileInfo(root.filePath(FeishuLogStoreTestFile)).isDir());
}

TEST_F(FeishuLogStoreTest, OneSharedStorePerCanonicalRoot)
{
    const DiskPaths plain(root.path());
    const DiskPaths slashed(root.path() + "/");
    const DiskPaths dotted(root.path() + "/sub/..");
    // A path through sub/.. resolves only if sub exists, so the folder is made before the dotted
    // spelling is looked up.
    QDir(root.path()).mkpath("sub");
    FeishuLogStore &shared = FeishuLogStore::shared(plain);
    EXPECT_EQ(&FeishuLogStore::shared(slashed), &shared);
    EXPECT_EQ(&FeishuLogStore::shared(dotted), &shared);
    TempRoot other;
    EXPECT_NE(&FeishuLogStore::shared(DiskPaths(other.path())), &shared);
    EXPECT_EQ(&FeishuLogStore::shared(plain), &shared) << "asking for another root keeps the first";

    // Entries written through one spelling survive the other's trimming rewrite.
    writeLines(200);
    // Loaded through one spelling before the other appends: two separate stores would each hold
    // their own 200 entries, and the second rewrite would lose entry 201.
    ASSERT_EQ(FeishuLogStore::shared(slashed).load().size(), 200);
    FeishuLogStore::shared(plain).append(FeishuLogStoreTestEntry(201));
    FeishuLogStore::shared(slashed).append(FeishuLogStoreTestEntry(202));
    const auto entries = FeishuLogStore(plain).load();
    ASSERT_EQ(entries.size(), 200);
    // 202 entries less the oldest two leaves 3 to 202, so the two new ones sit at the last two
    // places.
    EXPECT_EQ(entries[198], FeishuLogStoreTestEntry(201));
    EXPECT_EQ(entries[199], FeishuLogStoreTestEntry(202));
}

} // namespace
