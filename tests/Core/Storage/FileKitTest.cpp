#include "Core/Storage/FileKit.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/SyncCalls.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

FileError::Kind kindOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const FileError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "expected a FileError";
    return FileError::Kind::writeFailed;
}

TEST(FileKit, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaryBehind)
{
    TempRoot temp;
    const QString path = temp.filePath(QStringLiteral("day/001.md"));
    FileKit::makePath(temp.filePath(QStringLiteral("day")));
    FileKit::writeAtomically(path, QByteArray("a long first version of the memo"));
    FileKit::writeAtomically(path, QByteArray("short"));
    EXPECT_EQ(temp.read(QStringLiteral("day/001.md")), QByteArray("short"));
    EXPECT_EQ(temp.files(), QStringList({QStringLiteral("day/001.md")}));

    EXPECT_EQ(kindOf([&] { FileKit::writeAtomically(temp.filePath(QStringLiteral("missing/001.md")), "x"); }),
              FileError::Kind::writeFailed);
    EXPECT_FALSE(temp.exists(QStringLiteral("missing")));
}

TEST(FileKit, AWriteIfFreeNeverReplacesAFileEvenOneMadeWhileItWrites)
{
    TempRoot temp;
    const QString path = temp.filePath(QStringLiteral("001.md"));
    EXPECT_TRUE(FileKit::writeIfFree(path, "mine"));
    EXPECT_FALSE(FileKit::writeIfFree(path, "second"));
    EXPECT_EQ(temp.read(QStringLiteral("001.md")), QByteArray("mine"));

    // Another writer takes the name while this one flushes its temporary file.
    const QString contested = temp.filePath(QStringLiteral("002.md"));
    SyncCalls::beforeNext([&] { temp.write(QStringLiteral("002.md"), QByteArray("theirs")); });
    EXPECT_FALSE(FileKit::writeIfFree(contested, "ours"));
    EXPECT_EQ(temp.read(QStringLiteral("002.md")), QByteArray("theirs"));
    EXPECT_EQ(temp.files(), QStringList({QStringLiteral("001.md"), QStringLiteral("002.md")}));
}

TEST(FileKit, RemovingATreeFlushesOnceAtMostNotOncePerEntry)
{
    TempRoot temp;
    for (int folder = 0; folder < 5; ++folder) {
        for (int file = 0; file < 20; ++file)
            temp.write(QStringLiteral("tree/%1/sub/%2.md").arg(folder).arg(file), QByteArray("x"));
    }
    temp.write(QStringLiteral("tree/.hidden"), QByteArray("x"));

    const struct {
        const char *what;
        bool (*remove)(const QString &);
        long flushes;
    } cases[] = {
        {"durable removal", &FileKit::removeRecursively, 1},
        {"scratch removal", &FileKit::discardTree, 0},
    };
    for (const auto &c : cases) {
        const QString copy = temp.filePath(QStringLiteral("copy"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), temp.filePath(QStringLiteral("tree")), copy}), 0);
        const long before = SyncCalls::count();
        EXPECT_TRUE(c.remove(copy)) << c.what;
        EXPECT_EQ(SyncCalls::count() - before, c.flushes) << c.what;
        EXPECT_FALSE(temp.exists(QStringLiteral("copy"))) << c.what;
        EXPECT_FALSE(c.remove(copy)) << c.what << ": nothing left to remove";
    }
    temp.write(QStringLiteral("single.txt"), QByteArray("x"));
    EXPECT_TRUE(FileKit::discardTree(temp.filePath(QStringLiteral("single.txt"))));
    EXPECT_FALSE(temp.exists(QStringLiteral("single.txt")));
}

TEST(FileKit, NoReplaceMovesAndCopiesNeverTouchATakenTarget)
{
    TempRoot temp;
    temp.write(QStringLiteral("a.png"), QByteArray("new"));
    temp.write(QStringLiteral("taken.png"), QByteArray("old"));

    EXPECT_FALSE(FileKit::moveIfFree(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("taken.png"))));
    EXPECT_EQ(kindOf([&] {
                  FileKit::moveNoReplace(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("taken.png")));
              }),
              FileError::Kind::fileExists);
    EXPECT_EQ(kindOf([&] {
                  FileKit::copyNoReplace(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("taken.png")));
              }),
              FileError::Kind::fileExists);
    EXPECT_EQ(temp.read(QStringLiteral("taken.png")), QByteArray("old"));
    EXPECT_EQ(temp.read(QStringLiteral("a.png")), QByteArray("new"));

    FileKit::copyNoReplace(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("copy.png")));
    EXPECT_TRUE(FileKit::sameContent(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("copy.png"))));
    EXPECT_FALSE(FileKit::sameContent(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("taken.png"))));
    EXPECT_TRUE(FileKit::moveIfFree(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("moved.png"))));
    EXPECT_EQ(temp.files(), QStringList({QStringLiteral("copy.png"), QStringLiteral("moved.png"), QStringLiteral("taken.png")}));
}

TEST(FileKit, ReadsTellMissingFilesAndBrokenTextApart)
{
    TempRoot temp;
    temp.write(QStringLiteral("good.md"), QStringLiteral("你好"));
    temp.write(QStringLiteral("bad.md"), QByteArray("\xff\xfe broken"));
    EXPECT_EQ(FileKit::readUtf8(temp.filePath(QStringLiteral("good.md"))), QStringLiteral("你好"));
    EXPECT_EQ(kindOf([&] { FileKit::readUtf8(temp.filePath(QStringLiteral("bad.md"))); }), FileError::Kind::readFailed);
    EXPECT_EQ(kindOf([&] { FileKit::readFile(temp.filePath(QStringLiteral("none.md"))); }), FileError::Kind::noSuchFile);
    try {
        FileKit::readFile(temp.filePath(QStringLiteral("none.md")));
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法读取文件“none.md”：文件不存在"));
    }
}

// Each step reaches its final name before the folder is flushed; a flush that fails then
// (a folder that may be written but not read) must not turn a done step into a failure,
// or the caller does it again: a memo written twice.
TEST(FileKit, AStepThatReachedItsFinalNameSucceedsWhenTheFolderFlushFails)
{
    TempRoot temp;
    temp.write(QStringLiteral("source.png"), QByteArray("picture"));
    temp.write(QStringLiteral("old.md"), QByteArray("old"));
    temp.write(QStringLiteral("tree/inner.txt"), QByteArray("x"));
    const auto at = [&](const char *relative) { return temp.filePath(QString::fromLatin1(relative)); };
    const struct {
        const char *what;
        std::function<void()> step;
        const char *landed;
        bool present;
    } cases[] = {
        {"atomic write", [&] { FileKit::writeAtomically(at("written.md"), "text"); }, "written.md", true},
        {"atomic replace", [&] { FileKit::writeAtomically(at("old.md"), "new"); }, "old.md", true},
        {"write if free", [&] { EXPECT_TRUE(FileKit::writeIfFree(at("new.md"), "text")); }, "new.md", true},
        {"copy", [&] { FileKit::copyNoReplace(at("source.png"), at("copy.png")); }, "copy.png", true},
        {"move", [&] { EXPECT_TRUE(FileKit::moveIfFree(at("copy.png"), at("moved.png"))); }, "moved.png", true},
        {"new folder", [&] { FileKit::makePath(at("folder/inner")); }, "folder/inner", true},
        {"removal", [&] { EXPECT_TRUE(FileKit::removeFile(at("moved.png"))); }, "moved.png", false},
        {"tree removal", [&] { EXPECT_TRUE(FileKit::removeRecursively(at("tree"))); }, "tree", false},
    };
    for (const auto &c : cases) {
        const LogCapture log;
        {
            const SyncCalls::FailingFolderFlushes failing;
            EXPECT_NO_THROW(c.step()) << c.what;
        }
        EXPECT_EQ(temp.exists(QString::fromLatin1(c.landed)), c.present) << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("无法刷新文件夹"))) << c.what;
    }
    EXPECT_EQ(temp.read(QStringLiteral("old.md")), QByteArray("new"));
    EXPECT_TRUE(temp.files().filter(QStringLiteral(".tmp")).isEmpty());
}

TEST(FileKit, ListingsAndRemovals)
{
    TempRoot temp;
    temp.write(QStringLiteral("d/.hidden"), QByteArray("h"));
    temp.write(QStringLiteral("d/visible.md"), QByteArray("v"));
    temp.write(QStringLiteral("d/sub/deep.png"), QByteArray("p"));
    QStringList names = FileKit::entryNames(temp.filePath(QStringLiteral("d")));
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("sub"), QStringLiteral("visible.md")}));
    EXPECT_EQ(FileKit::entryNames(temp.filePath(QStringLiteral("d")), true).size(), 3);
    EXPECT_EQ(kindOf([&] { FileKit::entryNames(temp.filePath(QStringLiteral("nothing"))); }), FileError::Kind::noSuchFile);

    EXPECT_TRUE(FileKit::removeFile(temp.filePath(QStringLiteral("d/visible.md"))));
    EXPECT_FALSE(FileKit::removeFile(temp.filePath(QStringLiteral("d/visible.md"))));
    EXPECT_TRUE(FileKit::removeRecursively(temp.filePath(QStringLiteral("d"))));
    EXPECT_FALSE(FileKit::removeRecursively(temp.filePath(QStringLiteral("d"))));
    EXPECT_TRUE(temp.files().isEmpty());
}

} // namespace
