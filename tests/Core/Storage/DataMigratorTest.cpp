/*
 * Checks the conversion of old day files, one per day with a header and "## " sections, into one
 * folder per day with numbered memo files. A test writes old files into a temporary root, runs the
 * migrator with that root for both of its paths and reads the outcome back through MemoStore or as
 * raw bytes. A Result lists converted days, written memos and error texts in that order, so {1, 2,
 * {}} means one day, two memos and no error. Where a run must change nothing, snapshots of the
 * root from before and after it are compared.
 */
#include "Core/Storage/DataMigrator.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/MemoStore.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

namespace {

using Result = DataMigrator::MigrationResult;
using Section = DataMigrator::OldDay::Section;

const QDate march5(2024, 3, 5);
// The new folder for this day is 2024-03-05 directly under the root, so the old and the new layout
// can stand side by side without sharing a path.
const QString oldMarch5 = QStringLiteral("2024/03/2024-03-05.md");

class DataMigratorTest : public ::testing::Test {
protected:
    // Without an argument an empty std::function is passed on, so migrate() has to accept one and
    // must not call it.
    Result run(const std::function<bool()> &isCancelled = {}) const { return migrator.migrate(isCancelled); }
    std::optional<Memo> read(const QDate &day, int seqNumber) const
    {
        return MemoStore(DiskPaths(root.path())).read(day, seqNumber);
    }
    QString memoText(const QString &dayName, const QString &file) const
    {
        return QString::fromUtf8(root.read(dayName + QLatin1Char('/') + file));
    }

    TempRoot root;
    // 14:05 local time: every converted memo carries it.
    StorageTestKit::ManualClock clock{QDateTime(QDate(2025, 1, 2), QTime(14, 5))};
    // Declared last because its initializer uses root and clock.
    DataMigrator migrator{DiskPaths(root.path()), DiskPaths(root.path()), clock.clock()};
};

TEST_F(DataMigratorTest, ARootWithoutOldFilesGivesNothingAndWritesNothing)
{
    // Neither a day in the current layout nor a file in a folder of another name may be taken for
    // an old day. The snapshot would also reveal a stray file that an empty Result does not
    // mention.
    StorageTestKit::put(root, march5, StorageTestKit::memo(1, QStringLiteral("current layout")));
    root.write(QStringLiteral("_config/tags.yaml"), QByteArrayLiteral("colors: {}\n"));
    const auto before = StorageTestKit::snapshot(root);
    EXPECT_EQ(run(), Result());
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
}

TEST_F(DataMigratorTest, ConvertsEachSectionIntoANumberedMemoWithTheDaysTagsAndMood)
{
    const QByteArray old = QStringLiteral("---\n"
                                          "tags: [work, 'reading']\n"
                                          "mood: 4\n"
                                          "---\n"
                                          "## 09:00\n"
                                          "早上读了一章\n"
                                          "## 21:00\n"
                                          "晚上复盘\n")
                               .toUtf8();
    root.write(oldMarch5, old);

    EXPECT_EQ(run(), (Result{1, 2, {}}));

    const QStringList bodies = {QStringLiteral("早上读了一章"), QStringLiteral("晚上复盘")};
    for (int seq = 1; seq <= 2; ++seq) {
        const std::optional<Memo> memo = read(march5, seq);
        ASSERT_TRUE(memo.has_value()) << seq;
        // This is the time of the run, not of the section: 09:00 and 21:00 from the headings
        // appear neither here nor in the body.
        EXPECT_EQ(memo->time, QStringLiteral("14:05"));
        // Tags and mood stand once in the old header and are repeated in both memos; the quotes
        // around 'reading' are gone.
        EXPECT_EQ(memo->tags, (QStringList{QStringLiteral("work"), QStringLiteral("reading")}));
        EXPECT_EQ(memo->mood, 4);
        EXPECT_EQ(memo->body, bodies[seq - 1]);
        EXPECT_FALSE(memo->memoId || memo->schemaVersion || memo->createdAt || memo->updatedAt || memo->source)
            << "identity and times are left to the schema migration";
    }
    EXPECT_FALSE(root.exists(QStringLiteral("2024-03-05/003.md")));
    EXPECT_EQ(root.read(oldMarch5), old) << "the old file is never changed";

    // A second run finds the day converted.
    EXPECT_EQ(run(), Result());
}

TEST_F(DataMigratorTest, ParsesHeadersAndSectionsOfOldDayFiles)
{
    struct Case {
        const char *what;
        QString text;
        // Filled in the order tags, mood, sections, and a section in the order title, text.
        DataMigrator::OldDay expected;
    };
    // In the first case the empty item between two commas is dropped, but the quoted empty one is
    // kept, as are the spaces inside quotes: five items give four tags. The newline after the
    // closing line already begins a blank section; the third case ends without it and has none. A
    // mood may be negative and its line indented, but a word gives no mood. A heading needs
    // exactly two signs and a space, so "### deeper" and "##tight" stay in the text of the section
    // above them.
    const QList<Case> cases = {
        {"quoted and empty tag items", QStringLiteral(" --- \ntags:  [ \"a\" , 'b',, '', ' x ' ]\n---\n"),
         {{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral(" x ")}, std::nullopt, {{QString(), QString()}}}},
        {"tags without brackets and a mood that is a word", QStringLiteral("---\ntags: a, b\nmood: happy\n---\n"),
         {{}, std::nullopt, {{QString(), QString()}}}},
        {"a later mood line replaces an earlier one", QStringLiteral("---\nmood: 3\n\tmood: -2\n---"),
         {{}, -2, {}}},
        {"text before the first heading, deeper and unspaced headings",
         QStringLiteral("---\n---\nintro\n## 标题\n### deeper\n##tight\n\nmore"),
         {{}, std::nullopt,
          {{QString(), QStringLiteral("intro")},
           {QStringLiteral("标题"), QStringLiteral("### deeper\n##tight\n\nmore")}}}},
        {"a heading alone", QStringLiteral("---\n---\n##   只有标题  "), {{}, std::nullopt, {{QStringLiteral("只有标题"), QString()}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DataMigrator::parseOldFormat(c.text), c.expected) << c.what;
}

TEST_F(DataMigratorTest, BlankSectionsTakeTheirTitleOrNoNumber)
{
    // The blank text before the first heading and the heading without a title give no memo and use
    // up no number. The first titled section has a blank body and takes its title instead; the
    // last one keeps its trimmed body and becomes memo 2, its title dropped.
    root.write(oldMarch5, QStringLiteral("---\ntags: [a]\n---\n\n\n## 只有标题\n   \n\n## \n \t\n## 正文\n  留下  \n").toUtf8());

    EXPECT_EQ(run(), (Result{1, 2, {}}));
    EXPECT_EQ(read(march5, 1)->body, QStringLiteral("只有标题"));
    EXPECT_EQ(read(march5, 2)->body, QStringLiteral("留下"));
    EXPECT_FALSE(root.exists(QStringLiteral("2024-03-05/003.md")));
}

TEST_F(DataMigratorTest, AHeaderWithoutEntriesGivesOneEmptyMemo)
{
    // A day without any text still gets a memo, but a bare one: tags [a, b] and mood 2 are not
    // carried over. The memo file also marks the day as converted for later runs.
    root.write(oldMarch5, QByteArrayLiteral("---\ntags: [a, b]\nmood: 2\n---\n\n"));

    EXPECT_EQ(run(), (Result{1, 1, {}}));
    const std::optional<Memo> memo = read(march5, 1);
    ASSERT_TRUE(memo.has_value());
    EXPECT_TRUE(memo->body.isEmpty());
    EXPECT_TRUE(memo->tags.isEmpty());
    EXPECT_EQ(memo->mood, std::nullopt);
    EXPECT_EQ(memo->time, QStringLiteral("14:05"));
}

TEST_F(DataMigratorTest, FilesWithoutAWholeHeaderFailTheirDayOnly)
{
    struct Case {
        const char *what;
        QByteArray text;
        int code;
    };
    // Spaces around the dashes are accepted, as the parsing test shows, but a carriage return is
    // not. A file with such line ends therefore fails at its first line, with code 1 and not 2.
    const QList<Case> cases = {
        {"no opening line", QByteArrayLiteral("tags: [a]\n---\n## x\ny\n"), 1},
        {"no closing line", QByteArrayLiteral("---\ntags: [a]\n## x\ny\n"), 2},
        {"carriage returns", QByteArrayLiteral("---\r\ntags: [a]\r\n---\r\n## x\r\ny\r\n"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot fresh;
        fresh.write(oldMarch5, c.text);
        // A sound neighbour that must still be converted; it is the one day counted below.
        fresh.write(QStringLiteral("2024/03/2024-03-06.md"), QByteArrayLiteral("---\n---\nfine\n"));
        const DataMigrator::MigrateError expected =
            c.code == 1 ? DataMigrator::MigrateError::missingOpeningLine() : DataMigrator::MigrateError::missingClosingLine();
        EXPECT_EQ(expected.code(), c.code);
        EXPECT_THROW(DataMigrator::parseOldFormat(QString::fromUtf8(c.text)), DataMigrator::MigrateError);

        // The clock is left at its default, since the memo time plays no part here.
        const Result result = DataMigrator(DiskPaths(fresh.path()), DiskPaths(fresh.path())).migrate();

        EXPECT_EQ(result.migratedDays, 1);
        EXPECT_EQ(result.errors, QStringList{QStringLiteral("迁移 2024-03-05 失败: ") + expected.message()});
        EXPECT_FALSE(fresh.exists(QStringLiteral("2024-03-05"))) << "no day folder for a failed parse";
        EXPECT_EQ(fresh.read(oldMarch5), c.text);
    }
}

TEST_F(DataMigratorTest, ADayFolderThatHoldsAMemoFileIsLeftAlone)
{
    root.write(oldMarch5, QByteArrayLiteral("---\n---\n## a\nb\n"));
    root.write(QStringLiteral("2024/03/2024-03-05/photo.jpg"), QByteArrayLiteral("jpg"));
    // An .md file in the new folder marks the day as done even without a memo number in its name.
    // Neither the old text nor photo.jpg is then carried over, and no error is reported.
    root.write(QStringLiteral("2024-03-05/notes.md"), QByteArrayLiteral("someone else's"));
    const auto before = StorageTestKit::snapshot(root);

    EXPECT_EQ(run(), Result());
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
}

TEST_F(DataMigratorTest, OnlyFilesInTheirYearAndMonthFoldersAreConvertedAndEachDayOnce)
{
    root.write(oldMarch5, QByteArrayLiteral("---\n---\nin place\n"));
    root.write(QStringLiteral("elsewhere/2024-03-05.md"), QByteArrayLiteral("---\n---\nsame date elsewhere\n"));
    // An old file counts when its folders match its date, as in 2024/03/2024-03-05.md. This one is
    // passed over without an error.
    root.write(QStringLiteral("misplaced/2024-03-07.md"), QByteArrayLiteral("---\n---\nonly elsewhere\n"));

    EXPECT_EQ(run(), (Result{1, 1, {}}));
    EXPECT_EQ(read(march5, 1)->body, QStringLiteral("in place"));
    EXPECT_FALSE(root.exists(QStringLiteral("2024-03-07")));
}

TEST_F(DataMigratorTest, MediaAreCopiedIntoTheDayFolderWithoutReplacingAnything)
{
    root.write(oldMarch5, QByteArrayLiteral("---\n---\n## a\nb\n"));
    root.write(QStringLiteral("2024/03/2024-03-05/photo.jpg"), QByteArrayLiteral("old photo"));
    root.write(QStringLiteral("2024/03/2024-03-05/album/inner.png"), QByteArrayLiteral("inner"));
    root.write(QStringLiteral("2024/03/2024-03-05/taken.txt"), QByteArrayLiteral("old text"));
    // Present before the run, so the day folder exists already. Without an .md file in it the day
    // is still converted, and on the name clash this file wins silently.
    root.write(QStringLiteral("2024-03-05/taken.txt"), QByteArrayLiteral("already here"));

    EXPECT_EQ(run(), (Result{1, 1, {}}));
    EXPECT_EQ(root.read(QStringLiteral("2024-03-05/photo.jpg")), QByteArrayLiteral("old photo"));
    EXPECT_EQ(root.read(QStringLiteral("2024-03-05/album/inner.png")), QByteArrayLiteral("inner"));
    EXPECT_EQ(root.read(QStringLiteral("2024-03-05/taken.txt")), QByteArrayLiteral("already here"));
    // The copied files lie beside the memo but are not entered in it as attachments.
    EXPECT_TRUE(read(march5, 1)->attachments().isEmpty());
    EXPECT_EQ(root.read(QStringLiteral("2024/03/2024-03-05/photo.jpg")), QByteArrayLiteral("old photo"));
}

TEST_F(DataMigratorTest, FrozenWritesFailEveryDayAndCancellationStopsTheRun)
{
    root.write(oldMarch5, QByteArrayLiteral("---\n---\na\n"));
    // The cancelled run converts the first day and leaves this one; what was converted stays.
    root.write(QStringLiteral("2024/03/2024-03-06.md"), QByteArrayLiteral("---\n---\nb\n"));

    // Asked again once the first day is converted.
    EXPECT_EQ(run([&] { return root.exists(QStringLiteral("2024-03-05")); }), (Result{1, 1, {}}));
    EXPECT_FALSE(root.exists(QStringLiteral("2024-03-06")));

    root.write(QStringLiteral("2024/04/2024-04-01.md"), QByteArrayLiteral("---\n---\nc\n"));
    // The coordinator is shared by root, so this freeze also reaches the writes of the migrator.
    // It has to come after the cancelled run, which still needs to write.
    DataWriteCoordinator::shared(root.path()).freeze();
    const QString maintenance = DataWriteCoordinator::WriteError::maintenance().message();
    const Result frozen = run();
    EXPECT_EQ(frozen.migratedDays, 0);
    // The first day is already converted and yet listed: the refusal comes before the look at its
    // new folder. One refused day does not end the run either, so there are three errors.
    EXPECT_EQ(frozen.errors, (QStringList{QStringLiteral("迁移 2024-03-05 失败: ") + maintenance,
                                          QStringLiteral("迁移 2024-03-06 失败: ") + maintenance,
                                          QStringLiteral("迁移 2024-04-01 失败: ") + maintenance}));
}

// The old days are looked for in every folder of the root, a hundred thousand memo files at
// start: a quit meanwhile ends that walk between two folders, not after it.
TEST_F(DataMigratorTest, AStopWhileTheOldDaysAreLookedForEndsTheWalk)
{
    for (int month = 1; month <= 3; ++month)
        root.write(QStringLiteral("2024/%1/2024-%1-05.md").arg(month, 2, 10, QLatin1Char('0')),
                   QByteArrayLiteral("---\n---\na\n"));
    // The first question gets false (1 > 1) and the second true (2 > 1). At that point no month
    // folder has been searched, so there is nothing to convert, and the stop itself is not
    // reported as an error.
    int asked = 0;
    // The walk's first question is asked at the root; the stop comes after it.
    EXPECT_EQ(run([&] { return ++asked > 1; }), Result{});
    EXPECT_FALSE(root.exists(QStringLiteral("2024-01-05")));
}

} // namespace
