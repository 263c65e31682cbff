/*
 * Checks that changes to files stay within a root folder even when symbolic links lead out of it,
 * while reads and listings may follow such links. The fixture builds two temporary roots, one
 * standing for the outside world, and links from one to the other. Tests snapshot or reread the
 * outside folder to show that nothing there changed. One test swaps a folder for a link in the
 * middle of a step, which a check of the path beforehand would not catch.
 */
#include "Core/Storage/RootFiles.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/SyncCalls.h"
#include "support/LogCapture.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

using StorageTestKit::snapshot;

namespace {

// A root whose folder "linked" is a link to a folder outside it, and whose "linked.md" is a
// link to a file outside it; "inside" is a plain folder.
class RootFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        outside.write(QStringLiteral("folder/theirs.md"), QByteArray("not the journal's"));
        outside.write(QStringLiteral("file.md"), QByteArray("not the journal's either"));
        root.write(QStringLiteral("inside/mine.md"), QByteArray("mine"));
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("folder")), at("linked")));
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("file.md")), at("linked.md")));
    }
    QString at(const char *relative) const { return root.filePath(QString::fromLatin1(relative)); }

    TempRoot outside;
    TempRoot root;
    // Declared after root, since members are constructed in order of declaration and this one
    // needs the root's path.
    RootFiles files{root.path()};
};

} // namespace

TEST_F(RootFilesTest, NoChangeFollowsALinkOutOfTheRoot)
{
    // Taken once for all the cases: a change made by one of them shows in the comparison after the
    // loop.
    const QMap<QString, QByteArray> before = snapshot(outside);
    // Each message names the last part of the path and the action refused. A copy speaks of saving
    // the new file, and a move names the file being moved, whichever end of it is linked.
    const struct {
        const char *what;
        std::function<void()> step;
        const char *message;
    } cases[] = {
        {"write into a linked folder", [&] { files.writeAtomically(at("linked/new.md"), "x"); },
         "无法保存文件“new.md”：它经符号链接通向数据目录之外"},
        {"write if free", [&] { files.writeIfFree(at("linked/new.md"), "x"); },
         "无法保存文件“new.md”：它经符号链接通向数据目录之外"},
        {"make a folder", [&] { files.makePath(at("linked/sub/deeper")); },
         "无法创建文件夹“deeper”：它经符号链接通向数据目录之外"},
        {"move out of a linked folder", [&] { files.moveNoReplace(at("linked/theirs.md"), at("inside/theirs.md")); },
         "无法移动文件“theirs.md”：它经符号链接通向数据目录之外"},
        {"move into a linked folder", [&] { files.moveIfFree(at("inside/mine.md"), at("linked/mine.md")); },
         "无法移动文件“mine.md”：它经符号链接通向数据目录之外"},
        {"copy into a linked folder", [&] { files.copyNoReplace(at("inside/mine.md"), at("linked/copy.md")); },
         "无法保存文件“copy.md”：它经符号链接通向数据目录之外"},
        {"remove from a linked folder", [&] { files.removeFile(at("linked/theirs.md")); },
         "无法删除文件“theirs.md”：它经符号链接通向数据目录之外"},
        {"remove a tree in a linked folder", [&] { files.removeRecursively(at("linked/theirs.md")); },
         "无法删除文件“theirs.md”：它经符号链接通向数据目录之外"},
        {"a path outside the root", [&] { files.removeFile(outside.filePath(QStringLiteral("file.md"))); },
         "无法删除文件“file.md”：它经符号链接通向数据目录之外"},
    };
    for (const auto &c : cases) {
        const LogCapture log;
        const std::optional<FileError> error = StorageTestKit::caught<FileError>(c.step);
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind(), FileError::Kind::outsideRoot) << c.what;
        EXPECT_EQ(error->message(), QString::fromUtf8(c.message)) << c.what;
    }
    // Refusals must also leave nothing half done: the outside is as before, the source of the
    // refused move is still in place, and neither target has appeared.
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_EQ(root.read(QStringLiteral("inside/mine.md")), QByteArray("mine"));
    EXPECT_FALSE(root.exists(QStringLiteral("inside/theirs.md")));
    EXPECT_FALSE(root.exists(QStringLiteral("inside/copy.md")));
}

// The gate acts on the folder it opened: "inside" swapped for a link out of the root while a
// step runs (here when the step first flushes) moves nothing about where the step lands.
TEST_F(RootFilesTest, AFolderSwappedForALinkMidStepIsNotFollowed)
{
    const QMap<QString, QByteArray> before = snapshot(outside);
    // The landed path lies in "aside", the name the opened folder bears after the swap. The copy
    // reads from a link out of the root, which is allowed, as just its target has to stay inside.
    const struct {
        const char *what;
        std::function<void()> step;
        const char *landed;
    } cases[] = {
        {"write", [&] { files.writeAtomically(at("inside/new.md"), "x"); }, "aside/new.md"},
        {"write if free", [&] { files.writeIfFree(at("inside/new.md"), "x"); }, "aside/new.md"},
        {"copy", [&] { files.copyNoReplace(at("linked.md"), at("inside/copy.md")); }, "aside/copy.md"},
        {"make a folder", [&] { files.makePath(at("inside/sub/deeper")); }, "aside/sub/deeper"},
    };
    for (const auto &c : cases) {
        // The hook runs once, at the step's next flush. It renames "inside" to "aside" and puts a
        // link to the outside folder in its place, so a step that looked the path up again would
        // now land outside.
        SyncCalls::beforeNext([&] {
            ASSERT_EQ(std::rename(QFile::encodeName(at("inside")).constData(), QFile::encodeName(at("aside")).constData()), 0);
            ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("folder")), at("inside")));
        });
        EXPECT_NO_THROW(c.step()) << c.what;
        // The step succeeds and its result sits in the folder that was opened, though that folder
        // has been renamed meanwhile.
        EXPECT_TRUE(QFileInfo::exists(at(c.landed))) << c.what;
        EXPECT_EQ(snapshot(outside), before) << c.what;
        // Lists hidden entries and folders as well, so a leftover temporary file or an empty
        // folder would show.
        EXPECT_EQ(QDir(outside.filePath(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("theirs.md")})
            << c.what;
        // Restores the starting state for the next case. The link has to go first: with it in
        // place, writing inside/mine.md would go through it to the outside.
        ASSERT_TRUE(QFile::remove(at("inside")));
        QDir(at("aside")).removeRecursively();
        root.write(QStringLiteral("inside/mine.md"), QByteArray("mine"));
    }
}

// A day folder, memo or photo linked to a place outside the root is the journal's to show:
// reads and listings follow the link.
TEST_F(RootFilesTest, ReadsAndListingsFollowALinkOutOfTheRoot)
{
    EXPECT_EQ(files.entryNames(at("linked")), QStringList{QStringLiteral("theirs.md")});
    EXPECT_EQ(files.readFile(at("linked/theirs.md"), ReadLimits::memoText), QByteArray("not the journal's"));
    EXPECT_EQ(files.readUtf8(at("linked.md"), ReadLimits::memoText), QStringLiteral("not the journal's either"));
    EXPECT_TRUE(files.openRegularFile(at("linked/theirs.md")).isValid());
    // The comparison looks at what the link leads to: "mine" differs from the outside text, while
    // the link and its own target agree.
    EXPECT_FALSE(files.sameContent(at("inside/mine.md"), at("linked.md")));
    EXPECT_TRUE(files.sameContent(at("linked.md"), outside.filePath(QStringLiteral("file.md"))));

    // The source may lie outside the root because it is just read; the new file is the root's own.
    files.copyNoReplace(at("linked.md"), at("inside/copy.md"));
    EXPECT_EQ(root.read(QStringLiteral("inside/copy.md")), QByteArray("not the journal's either"));
    EXPECT_EQ(outside.read(QStringLiteral("file.md")), QByteArray("not the journal's either"));
}

// What a link inside the root leads to is the root's own; a link entry itself may be
// replaced or removed (that changes nothing it leads to); a root reached through a link
// is the place it resolves to.
TEST_F(RootFilesTest, LinksInsideTheRootAndLinkEntriesThemselvesAreFine)
{
    // "alias" leads to a folder of the same root, so writing through it is allowed and lands in
    // "inside".
    ASSERT_TRUE(QFile::link(at("inside"), at("alias")));
    files.writeAtomically(at("alias/written.md"), "through an inner link");
    EXPECT_EQ(root.read(QStringLiteral("inside/written.md")), QByteArray("through an inner link"));
    EXPECT_EQ(files.readFile(at("alias/mine.md"), ReadLimits::memoText), QByteArray("mine"));

    EXPECT_TRUE(files.removeFile(at("linked.md")));
    // Removing the tree stops at the link: the entry goes, and the folder it leads to keeps its
    // file, as the reads below show.
    EXPECT_TRUE(files.removeRecursively(at("linked")));
    EXPECT_EQ(outside.read(QStringLiteral("file.md")), QByteArray("not the journal's either"));
    EXPECT_EQ(outside.read(QStringLiteral("folder/theirs.md")), QByteArray("not the journal's"));

    TempRoot elsewhere;
    // Here the root is itself reached through a link. Both the root and the paths below it are
    // given by that name, and have to be matched after resolving it.
    ASSERT_TRUE(QFile::link(root.path(), elsewhere.filePath(QStringLiteral("journal"))));
    const RootFiles throughLink(elsewhere.filePath(QStringLiteral("journal")));
    throughLink.writeAtomically(elsewhere.filePath(QStringLiteral("journal/inside/via-root-link.md")), "ok");
    EXPECT_EQ(root.read(QStringLiteral("inside/via-root-link.md")), QByteArray("ok"));

    // A root not made yet is made by its first write.
    const RootFiles fresh(elsewhere.filePath(QStringLiteral("fresh")));
    fresh.makePath(elsewhere.filePath(QStringLiteral("fresh/2024-03-05")));
    EXPECT_TRUE(QFileInfo(elsewhere.filePath(QStringLiteral("fresh/2024-03-05"))).isDir());
}

TEST_F(RootFilesTest, ListingsLeaveOutPipesAndSayWhichOnce)
{
    // The pipe is named like a memo, so just its type gives it away. Opening a pipe for reading
    // normally blocks until a writer comes, which would hang a listing or read that took it for a
    // file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("inside/005.md")).constData(), 0600), 0);
    const LogCapture log;
    for (int listing = 0; listing < 2; ++listing)
        EXPECT_EQ(files.entryNames(at("inside")), QStringList{QStringLiteral("mine.md")});
    // Two listings skip the same pipe, and the log mentions it once.
    EXPECT_EQ(log.lines().filter(QStringLiteral("跳过不是普通文件或文件夹的")).size(), 1);
    // Asking for the pipe by its path is an error of its own kind, not a silent skip as in a
    // listing.
    EXPECT_EQ(StorageTestKit::caught<FileError>([&] { files.readFile(at("inside/005.md"), ReadLimits::memoText); })
                  ->kind(),
              FileError::Kind::notRegularFile);
}
