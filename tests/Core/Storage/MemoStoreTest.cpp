/*
 * Checks how memos are written to, read from and removed from numbered files in day folders. Most
 * tests work on a fresh temporary root and compare the files on disk as well as what the store
 * returns, so a refused or repeated step must also leave the right bytes behind. Refusals are
 * covered for a frozen root and for symbolic links. Reading is shown to go on in both cases, and
 * damaged files are told apart by the error they raise.
 */
#include "Core/Storage/MemoStore.h"

#include "Core/Markdown/MemoFrontmatterParser.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "support/LogCapture.h"
#include "support/StorageTestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace StorageTestKit;

// The day gives the folder and the number the file name, padded to three digits: day1 and 3 become
// 2024-03-05/003.md.
TEST(MemoStore, WritesTheNumberedFileAndReadsBackAnEqualMemo)
{
    TempRoot root;
    const MemoStore store{DiskPaths(root.path())};
    Memo written = memo(3, QStringLiteral("第一行\n\n  缩进的第二行\n"), {QStringLiteral("A1B2C3D4.png")});
    written.tags = {QStringLiteral("工作"), QStringLiteral("灵感")};
    written.pinned = true;
    written.mood = 4;
    written.setOriginalNames({{QStringLiteral("A1B2C3D4.png"), QStringLiteral("照片.PNG")}});
    store.write(written, day1);

    EXPECT_EQ(root.files(), QStringList({QStringLiteral("2024-03-05/003.md")}));
    const std::optional<Memo> read = store.read(day1, 3);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, written);
    // The id is not kept in the file: a read memo gets another one, and still equals the written
    // memo because equality leaves the id out.
    EXPECT_NE(read->id, written.id);
    // A number without a file is an ordinary answer, not an error.
    EXPECT_EQ(store.read(day1, 4), std::nullopt);
}

// The first text is 2000 characters and the second 5, so writing over the old file without cutting
// it would leave a tail of x. The single file at the end shows that no temporary one stays.
TEST(MemoStore, ReplacingAFileLeavesNoTraceOfTheOldText)
{
    TempRoot root;
    const MemoStore store{DiskPaths(root.path())};
    Memo m = memo(1, QString(2000, QLatin1Char('x')));
    store.write(m, day1);
    m.body = QStringLiteral("short");
    store.write(m, day1);
    EXPECT_EQ(root.read(QStringLiteral("2024-03-05/001.md")), MemoStore::markdownDocument(m).toUtf8());
    EXPECT_EQ(root.files().size(), 1);
}

TEST(MemoStore, UnparsableFilesThrowOnReadButGiveTheBlankMemoWhenParsedLeniently)
{
    TempRoot root;
    const MemoStore store{DiskPaths(root.path())};
    const QString text = QStringLiteral("no frontmatter here\n");
    root.write(QStringLiteral("2024-03-05/003.md"), text);
    // The header is well formed and the body is not UTF-8. The read therefore fails with a
    // FileError, where the file without a header fails in the parser.
    root.write(QStringLiteral("2024-03-05/004.md"), QByteArray("---\ntime: 08:05\n---\n\n\xff\xfe"));

    EXPECT_THROW(store.read(day1, 3), MemoFrontmatterParser::ParseError);
    EXPECT_THROW(store.read(day1, 4), FileError);
    // The lenient parser gets the text and the number, so even a blank memo keeps its place in the
    // day.
    const Memo blank = MemoStore::parseMemoFile(text, 3);
    EXPECT_EQ(blank.seqNumber, 3);
    EXPECT_TRUE(blank.body.isEmpty());
    EXPECT_FALSE(blank.memoId.has_value());
    // Neither way of reading touches a file it cannot parse, so its text is still there to be
    // repaired.
    EXPECT_EQ(root.read(QStringLiteral("2024-03-05/003.md")), text.toUtf8());
}

TEST(MemoStore, RemovingIsQuietForMissingFilesAndAFrozenRootRefusesChangesButNotReads)
{
    TempRoot root;
    const MemoStore store{DiskPaths(root.path())};
    store.write(memo(1, QStringLiteral("keep")), day1);
    store.write(memo(2, QStringLiteral("drop")), day1);
    store.remove(day1, 2);
    // The first repeat finds its file already gone; the next removal finds no file for day2
    // either.
    EXPECT_NO_THROW(store.remove(day1, 2));
    EXPECT_NO_THROW(store.remove(day2, 9));
    EXPECT_EQ(root.files(), QStringList({QStringLiteral("2024-03-05/001.md")}));

    // The store was made before this and is not told: the freeze reaches it because the
    // coordinator is looked up by the root path.
    DataWriteCoordinator::shared(root.path()).freeze();
    // Taken after the freeze, so the comparison covers just the refused write and removal.
    const auto before = snapshot(root);
    using WriteError = DataWriteCoordinator::WriteError;
    EXPECT_EQ(caught<WriteError>([&] { store.write(memo(5, QStringLiteral("new")), day1); })->kind(),
              WriteError::Kind::maintenance);
    EXPECT_EQ(caught<WriteError>([&] { store.remove(day1, 1); })->kind(), WriteError::Kind::maintenance);
    EXPECT_EQ(snapshot(root), before);
    EXPECT_EQ(store.read(day1, 1)->body, QStringLiteral("keep"));
}

// A linked memo file is read through, wherever it leads. A write never goes through a
// link: it would replace a linked memo file by a plain file (the file it points to keeping
// the old text) or put a memo of a linked day folder outside the data root.
TEST(MemoStore, WritesThroughASymbolicLinkAreRefusedAndReadsFollowIt)
{
    TempRoot outside;
    const Memo elsewhere = memo(9, QStringLiteral("outside"));
    outside.write(QStringLiteral("elsewhere.md"), MemoStore::markdownDocument(elsewhere));
    QDir().mkpath(outside.filePath(QStringLiteral("folder")));
    TempRoot root;
    const DiskPaths paths(root.path());
    const MemoStore store(paths);
    // Stands two days after day1 and serves as the target of a link that stays within the root.
    put(root, day2.addDays(1), memo(1, QStringLiteral("inside")));
    QDir().mkpath(root.filePath(QStringLiteral("2024-03-05")));
    // Three links follow: 007.md leads to a file outside the root, 008.md to a memo inside it, and
    // the folder of day2 to a folder outside.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("elsewhere.md")),
                            root.filePath(QStringLiteral("2024-03-05/007.md"))));
    ASSERT_TRUE(QFile::link(root.filePath(dayRelative(day2.addDays(1), QStringLiteral("001.md"))),
                            root.filePath(QStringLiteral("2024-03-05/008.md"))));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("folder")), root.filePath(QStringLiteral("2024-03-06"))));

    EXPECT_EQ(store.read(day1, 8)->body, QStringLiteral("inside"));
    EXPECT_EQ(store.read(day1, 7)->body, QStringLiteral("outside"));

    // The number 7 aims the edit at 007.md, the linked file.
    Memo edited = elsewhere;
    edited.seqNumber = 7;
    edited.body = QStringLiteral("edited");
    // Says that the day folder is a link out of the data folder, so its memos can be viewed but
    // not written, moved or deleted.
    const QString linkedDay =
        QStringLiteral("日期目录“2024-03-06”是通向数据目录之外的符号链接，其中的笔记只能查看，不能写入、移动或删除");
    const struct {
        const char *what;
        std::function<void()> write;
        QString message;
    } cases[] = {
        {"edit of a linked memo file", [&] { store.write(edited, day1); },
         QStringLiteral("笔记文件是符号链接，未保存")},
        {"new memo in a linked day folder", [&] { store.writeIfFree(memo(1, QStringLiteral("new")), day2); },
         linkedDay},
        {"edit in a linked day folder", [&] { store.write(memo(1, QStringLiteral("new")), day2); }, linkedDay},
        {"attachment into a linked day folder",
         [&] { AttachmentManager(paths).importFile(outside.filePath(QStringLiteral("elsewhere.md")), day2); },
         linkedDay},
    };
    for (const auto &c : cases) {
        const std::optional<FileError> error = caught<FileError>(c.write);
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->message(), c.message) << c.what;
    }
    // Still a link: a write that replaced the entry would have left a plain file here and the old
    // text outside.
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("2024-03-05/007.md"))).isSymLink());
    EXPECT_EQ(outside.read(QStringLiteral("elsewhere.md")), MemoStore::markdownDocument(elsewhere).toUtf8());
    EXPECT_TRUE(QDir(outside.filePath(QStringLiteral("folder"))).isEmpty()) << "nothing written outside the root";
}

// The later of the two "tags" lines wins, so the memo carries "b" and not "a".
TEST(MemoStore, AHeaderThatGivesAKeyTwiceIsReadAndLoggedOnce)
{
    TempRoot root;
    const MemoStore store{DiskPaths(root.path())};
    root.write(dayRelative(day1, QStringLiteral("001.md")),
               QByteArray("---\ntags: [a]\ntime: '08:00'\ntags: [b]\n---\n\nbody"));
    // Capturing begins before the first read, the one expected to log, and covers both.
    const LogCapture log;
    for (int read = 0; read < 2; ++read) {
        const std::optional<Memo> memo = store.read(day1, 1);
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->tags, QStringList{QStringLiteral("b")});
    }
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1) << "once per file, not once per listing";
    EXPECT_TRUE(errors.first().contains(QStringLiteral("重复的键"))) << errors.first().toStdString();
}

} // namespace
