/*
 * Builds small data folders on disk, some of them damaged on purpose, and checks the counts and
 * issue texts the health check reports for them. The fixture's check() makes a new checker each
 * time with a fixed clock, so the age of a backup can be set to the second. Most tests first put a
 * fresh backup in place, because a missing one is an issue of its own and would disturb the
 * expected list. Pipes, endless devices and links are included to show that the check returns and
 * follows links where the views do.
 */
#include "Core/Storage/Backup/BackupManager.h"
#include "Settings/DataHealthChecker.h"
#include "Settings/DataHealthReport.h"
#include "support/HeicTestFile.h"
#include "support/ProcessStopGuard.h"
#include "support/StorageTestKit.h"
#include "support/UnlistableFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using StorageTestKit::day1;
using StorageTestKit::dayRelative;

namespace {

// A real picture of 8 by 8 pixels encoded in memory, so that a test can count on it being
// decodable.
QByteArray healthCheckPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class DataHealthCheckerTest : public ::testing::Test {
protected:
    TempRoot root;
    DiskPaths paths{root.path()};
    BackupManager backups{root.path(), 3};
    // The checker's idea of the present; backup ages are counted back from here and do not depend
    // on the machine's clock.
    QDateTime now = QDateTime(QDate(2024, 6, 1), QTime(12, 0));

    DataHealthReport check() const
    {
        return DataHealthChecker(paths, backups, [this] { return now; }).check();
    }
    void putMemo(const QDate &day, int number, const QStringList &attachments = {}) const
    {
        StorageTestKit::put(root, day, StorageTestKit::memo(number, QStringLiteral("正文"), attachments));
    }
    // A backup archive dated `age` seconds before now.
    void putBackup(qint64 age) const
    {
        // The name is the same for each call, so a later backup replaces the one before. Its date
        // is a month before `now`, yet an age of 60 counts as fresh, because the file's
        // modification time decides.
        const QString name = QStringLiteral(".backups/zavelo-auto-2024-05-01_120000.zip");
        root.write(name, QByteArray("zip"));
        QFile file(root.filePath(name));
        // Qt sets a file time only on an open file, and the time is set after the content is
        // written so that writing does not overwrite it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }
};

} // namespace

TEST_F(DataHealthCheckerTest, AnEmptyRootHasOnlyTheMissingBackup)
{
    const DataHealthReport report = check();
    EXPECT_EQ(report.memoCount + report.attachmentCount + report.trashCount + report.backupCount, 0);
    // A missing backup alone is enough to turn the title from good to needing attention.
    EXPECT_EQ(report.issues, QStringList{QStringLiteral("没有可用备份")});
    EXPECT_EQ(report.title(), QStringLiteral("需要关注"));
    EXPECT_EQ(report.issueCountText(), QStringLiteral("问题 1"));
}

TEST_F(DataHealthCheckerTest, AHealthyDayCountsMemosAndItsNamedImage)
{
    putBackup(60);
    root.write(dayRelative(day1, QStringLiteral("a.png")), healthCheckPng());
    putMemo(day1, 1, {QStringLiteral("a.png")});
    putMemo(day1, 2);
    // The day's own YAML file is neither an attachment nor an orphan.
    root.write(dayRelative(day1, QStringLiteral("day.yaml")), QByteArray("x: 1\n"));
    // A file in a day without any memo is left out too: the attachment count stays 1 and no orphan
    // is reported.
    root.write(dayRelative(QDate(2024, 3, 9), QStringLiteral("lonely.txt")), QByteArray("no memo here"));

    const DataHealthReport report = check();
    EXPECT_EQ(report.issues, QStringList());
    EXPECT_EQ(report.memoCount, 2);
    EXPECT_EQ(report.attachmentCount, 1);
    EXPECT_EQ(report.backupCount, 1);
    EXPECT_EQ(report.title(), QStringLiteral("状态良好"));
    EXPECT_EQ(report.countsText(), QStringLiteral("笔记 2 条 · 附件 1 个 · 回收站 0 条 · 备份 1 份"));
}

TEST_F(DataHealthCheckerTest, NamesNumbersAndMissingAttachmentsAreReportedAsTheyAreFound)
{
    putBackup(60);
    const QDate may1(2024, 5, 1);
    // The named picture is not written in this test, so the memo is counted while its attachment
    // is reported missing.
    putMemo(may1, 1, {QStringLiteral("a.png")});
    // Memo numbers start at 1, so 000 is reported as a wrong name even though the header parses.
    root.write(dayRelative(may1, QStringLiteral("000.md")), QByteArray("---\n---\n\n"));
    putMemo(may1, 7, {QStringLiteral("gone.m4a")});
    root.write(dayRelative(may1, QStringLiteral("008.md")), QByteArray("no header"));
    // Names that lead out of the day folder are reported as missing and are not looked up along
    // the path, although ".." does exist.
    putMemo(may1, 9, {QStringLiteral("../../etc/passwd"), QStringLiteral("..")});
    // Names a number reader that skips blanks would take for memo 7.
    root.write(dayRelative(may1, QStringLiteral(" 7.md")), root.read(dayRelative(may1, QStringLiteral("007.md"))));
    root.write(dayRelative(may1, QStringLiteral("7 .md")), root.read(dayRelative(may1, QStringLiteral("007.md"))));

    const DataHealthReport report = check();
    QStringList issues = report.issues;
    // Sorted on both sides, so the test does not depend on the order in which the folder is
    // walked.
    issues.sort();
    QStringList expected{
        QStringLiteral("异常 memo 文件名：000.md"),
        QStringLiteral("异常 memo 文件名： 7.md"),
        QStringLiteral("异常 memo 文件名：7 .md"),
        QStringLiteral("无法解析 memo：2024-05-01/008.md"),
        QStringLiteral("缺失附件：2024-05-01/001 引用 a.png"),
        QStringLiteral("缺失附件：2024-05-01/007 引用 gone.m4a"),
        QStringLiteral("缺失附件：2024-05-01/009 引用 ../../etc/passwd"),
        QStringLiteral("缺失附件：2024-05-01/009 引用 .."),
    };
    expected.sort();
    EXPECT_EQ(issues, expected);
    // Memos 1, 7 and 9 count; the unparsable 008 and the three badly named files do not.
    EXPECT_EQ(report.memoCount, 3);
}

TEST_F(DataHealthCheckerTest, TwentyOfTwentyFiveOrphansAreListedAndAllAreCounted)
{
    putBackup(60);
    putMemo(day1, 1);
    // Two digits keep the order by name equal to the order by number, so the list cut at twenty
    // ends with file19 while all 25 are counted.
    for (int i = 0; i < 25; ++i)
        root.write(dayRelative(day1, QStringLiteral("file%1.txt").arg(i, 2, 10, QLatin1Char('0'))), QByteArray("x"));
    const DataHealthReport report = check();
    EXPECT_EQ(report.attachmentCount, 25);
    ASSERT_EQ(report.issues.size(), 20);
    EXPECT_EQ(report.issues.first(), QStringLiteral("孤立附件：2024-03-05/file00.txt"));
    EXPECT_EQ(report.issues.last(), QStringLiteral("孤立附件：2024-03-05/file19.txt"));
}

// A picture named for another format (a JPEG saved as ".png", a phone's HEIC as ".jpg") is
// read by its content, never called damaged; a picture that is a link is read through it,
// as the feed shows it.
TEST_F(DataHealthCheckerTest, ImagesDecodeThroughTheSharedReaderAndOthersAreUndecodable)
{
    putBackup(60);
    // The positions matter, as the files are created by index below. Genuine are 0 and 1, 5 and 6
    // carry another format's extension, 7 links to a picture, and 2, 3, 4 and 8 hold no picture at
    // all.
    const QStringList names{
        QStringLiteral("photo.heic"), QStringLiteral("photo.webp"), QStringLiteral("fake.JPG"),
        QStringLiteral("pipe.jpg"),   QStringLiteral("zero.png"),   QStringLiteral("jpeg.png"),
        QStringLiteral("IMG_1.jpg"),  QStringLiteral("linked.png"), QStringLiteral("linked-text.png")};
    TempRoot outside;
    outside.write(QStringLiteral("photo.png"), healthCheckPng());
    outside.write(QStringLiteral("notes.txt"), QByteArray("just text"));
    // The memo names every file, so none of them can be reported as an orphan instead.
    putMemo(day1, 1, names);
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("photo.png")), root.filePath(dayRelative(day1, names[7]))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("notes.txt")), root.filePath(dayRelative(day1, names[8]))));
    ASSERT_TRUE(writeTestHeic(root.filePath(dayRelative(day1, names[0])), QSize(64, 64), QColor(120, 120, 120)));
    QImage webp(16, 16, QImage::Format_RGB32);
    webp.fill(Qt::blue);
    ASSERT_TRUE(webp.save(root.filePath(dayRelative(day1, names[1])), "WEBP"));
    ASSERT_TRUE(webp.save(root.filePath(dayRelative(day1, names[5])), "JPEG"));
    ASSERT_TRUE(writeTestHeic(root.filePath(dayRelative(day1, names[6])), QSize(64, 64), QColor(120, 120, 120)));
    root.write(dayRelative(day1, names[2]), QByteArray("just text"));
    // A pipe nobody writes to: a plain blocking open for reading would wait forever, so the check
    // has to recognise it first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(dayRelative(day1, names[3]))).constData(), 0600), 0);
    // A link to a device that never ends; reading it to its end would not return.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), root.filePath(dayRelative(day1, names[4]))));

    const DataHealthReport report = check();
    QStringList issues = report.issues;
    issues.sort();
    EXPECT_EQ(issues, (QStringList{QStringLiteral("图片无法解码：2024-03-05/fake.JPG"),
                                   QStringLiteral("图片无法解码：2024-03-05/linked-text.png"),
                                   QStringLiteral("图片无法解码：2024-03-05/pipe.jpg"),
                                   QStringLiteral("图片无法解码：2024-03-05/zero.png")}));
}

TEST_F(DataHealthCheckerTest, MemoFilesThatAreNoRegularFilesNeverBlockTheCheck)
{
    putBackup(60);
    putMemo(day1, 1);
    // The same two traps as for pictures, now under valid memo names. Both are reported as
    // unparsable and the regular memo is still counted.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(dayRelative(day1, QStringLiteral("002.md")))).constData(), 0600),
              0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), root.filePath(dayRelative(day1, QStringLiteral("003.md")))));
    const DataHealthReport report = check();
    EXPECT_EQ(report.memoCount, 1);
    QStringList issues = report.issues;
    issues.sort();
    EXPECT_EQ(issues, (QStringList{QStringLiteral("无法解析 memo：2024-03-05/002.md"),
                                   QStringLiteral("无法解析 memo：2024-03-05/003.md")}));
}

// A memo file or a whole day folder linked out of the root is read through its link, as
// every view reads it: counted, its attachments looked up, no parse failure reported.
TEST_F(DataHealthCheckerTest, MemosLinkedOutOfTheRootAreReadThroughTheirLinks)
{
    putBackup(60);
    TempRoot outside;
    StorageTestKit::put(outside, day1, StorageTestKit::memo(7, QStringLiteral("链接的笔记")));
    StorageTestKit::put(outside, StorageTestKit::day2,
                        StorageTestKit::memo(1, QStringLiteral("链接的日期"), {QStringLiteral("notes.txt")}));
    outside.write(dayRelative(StorageTestKit::day2, QStringLiteral("notes.txt")), QByteArray("text"));
    putMemo(day1, 1);
    // One memo is linked singly into a day that also has a memo of its own; the next day is linked
    // as a whole folder.
    ASSERT_TRUE(QFile::link(outside.filePath(dayRelative(day1, QStringLiteral("007.md"))),
                            root.filePath(dayRelative(day1, QStringLiteral("007.md")))));
    ASSERT_TRUE(
        QFile::link(outside.filePath(QStringLiteral("2024-03-06")), root.filePath(QStringLiteral("2024-03-06"))));

    const DataHealthReport report = check();
    EXPECT_EQ(report.issues, QStringList());
    // The day's own memo, the linked memo 7 and the one in the linked folder make three; the
    // attachment is the text file inside that folder.
    EXPECT_EQ(report.memoCount, 3);
    EXPECT_EQ(report.attachmentCount, 1);
}

// A day folder that cannot be listed hides its memos from every view; the check is where
// the user learns of it. A file named like a day is no day.
TEST_F(DataHealthCheckerTest, ADayFolderThatCannotBeListedIsReported)
{
    putBackup(60);
    putMemo(day1, 1);
    putMemo(StorageTestKit::day2, 1);
    root.write(QStringLiteral("2024-01-02"), QByteArray("a file named like a day"));
    DataHealthReport report;
    {
        // The folder is unlistable only within this block, so the report is declared outside it to
        // be examined afterwards.
        const UnlistableFolder unlistable(root, dayRelative(StorageTestKit::day2, QString()));
        report = check();
    }
    EXPECT_EQ(report.memoCount, 1);
    EXPECT_EQ(report.issues, QStringList{QStringLiteral("无法读取日期目录：2024-03-06")});
}

TEST_F(DataHealthCheckerTest, ABackupIsStaleOnlyPastExactlyThreeDays)
{
    // 3 × 24 × 3600 = 259200 seconds is still accepted; one second more makes the backup stale.
    putBackup(259200);
    EXPECT_EQ(check().issues, QStringList());
    putBackup(259201);
    EXPECT_EQ(check().issues, QStringList{QStringLiteral("最近备份超过 3 天")});
}

TEST(DataHealthReportTest, NineIssuesListSixLinesAndCountNine)
{
    DataHealthReport report;
    for (int i = 1; i <= 9; ++i)
        report.issues.append(QStringLiteral("问题%1").arg(i));
    // The report shortens its own list to six lines, while the count still speaks of all nine
    // issues.
    EXPECT_EQ(report.listedIssueLines().size(), 6);
    EXPECT_EQ(report.listedIssueLines().first(), QStringLiteral("• 问题1"));
    EXPECT_EQ(report.issueCountText(), QStringLiteral("问题 9"));
}

TEST_F(DataHealthCheckerTest, ACheckToldToStopReadsNoFurtherDay)
{
    putBackup(60);
    putMemo(day1, 1);
    putMemo(StorageTestKit::day2, 1);
    // Already set before the check begins, so not even the first day is read. The same folder
    // gives two memos to a checker without the flag.
    const std::atomic_bool stop{true};
    DataHealthChecker checker(paths, backups, [this] { return now; });
    checker.setStopFlag(&stop);
    EXPECT_EQ(checker.check().memoCount, 0);
    EXPECT_EQ(check().memoCount, 2);

    // A quit stops every check, whatever its own flag says.
    const ProcessStopGuard quits;
    // The request holds for the whole process, so it also stops a checker that was given no flag.
    ProcessStop::shared().request();
    EXPECT_EQ(check().memoCount, 0);
}

TEST(DataHealthCheckerImageTest, ImagesAreKnownByTheirExtensionInAnyCase)
{
    // The case of the extension does not matter, but the list is closed: "heif" is not on it, and
    // a bare "jpg" without a dot has no extension.
    const QList<std::pair<QString, bool>> cases{
        {QStringLiteral("a.jpg"), true},   {QStringLiteral("a.JPEG"), true}, {QStringLiteral("a.Png"), true},
        {QStringLiteral("a.gif"), true},   {QStringLiteral("a.HEIC"), true}, {QStringLiteral("a.webp"), true},
        {QStringLiteral("a.heif"), false}, {QStringLiteral("a.m4a"), false}, {QStringLiteral("jpg"), false},
    };
    for (const auto &[name, image] : cases)
        EXPECT_EQ(DataHealthChecker::isImage(name), image) << name.toStdString();
}
