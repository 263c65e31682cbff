/*
 * Drives FileKit against real files in a TempRoot that each test makes for itself, checking both
 * what a call reports and what is left on disk afterwards. Refusals come in two forms: a
 * FileError, whose kind is taken out by kindOf, or a plain false from calls that treat a taken
 * name or an absent target as an ordinary answer. SyncCalls lets the tests reach into the flushes:
 * it counts them, runs a step just before the next one, or makes those of folders fail. Several
 * tests walk a table of cases against one shared folder, so what an earlier case leaves there can
 * matter to a later one.
 */
#include "Core/Storage/FileKit.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/SyncCalls.h"
#include "support/LogCapture.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Turns a throwing step into a value that EXPECT_EQ can compare. Only FileError is caught; an
// exception of another type passes through and fails the test by itself.
FileError::Kind kindOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const FileError &error) {
        return error.kind();
    }
    // Reached only when the step threw nothing. The failure is recorded here because the value
    // returned next is a real kind: a caller expecting writeFailed would otherwise pass without
    // any error having occurred.
    ADD_FAILURE() << "expected a FileError";
    return FileError::Kind::writeFailed;
}

TEST(FileKit, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaryBehind)
{
    TempRoot temp;
    const QString path = temp.filePath(QStringLiteral("day/001.md"));
    FileKit::makePath(temp.filePath(QStringLiteral("day")));
    FileKit::writeAtomically(path, QByteArray("a long first version of the memo"));
    // The second text is shorter on purpose: writing over the old bytes in place without cutting
    // the file would leave the tail of the first version behind.
    FileKit::writeAtomically(path, QByteArray("short"));
    EXPECT_EQ(temp.read(QStringLiteral("day/001.md")), QByteArray("short"));
    EXPECT_EQ(temp.files(), QStringList({QStringLiteral("day/001.md")}));

    // The parent folder must exist beforehand, which is why makePath ran first above. The write
    // fails without creating the folder.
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
    // The hook runs at the flush, after the name was still free at the start of the call. A check
    // made only up front would miss the other file, so the refusal has to come when the name is
    // taken.
    SyncCalls::beforeNext([&] { temp.write(QStringLiteral("002.md"), QByteArray("theirs")); });
    EXPECT_FALSE(FileKit::writeIfFree(contested, "ours"));
    EXPECT_EQ(temp.read(QStringLiteral("002.md")), QByteArray("theirs"));
    // The exact listing also shows that neither refused write left a temporary file.
    EXPECT_EQ(temp.files(), QStringList({QStringLiteral("001.md"), QStringLiteral("002.md")}));
}

TEST(FileKit, RemovingATreeFlushesOnceAtMostNotOncePerEntry)
{
    TempRoot temp;
    // Makes 100 files in 11 folders, counting the tree itself; with the hidden file that is 112
    // entries, so a flush per entry would stand out clearly against the expected 1 or 0.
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
        // Each case removes its own copy and the source tree stays whole. The copy must be gone
        // before the next round, as cp would otherwise put the tree inside the existing folder.
        ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), temp.filePath(QStringLiteral("tree")), copy}), 0);
        // The count runs on across cases and earlier writes, so only the difference around the
        // removal is compared.
        const long before = SyncCalls::count();
        EXPECT_TRUE(c.remove(copy)) << c.what;
        EXPECT_EQ(SyncCalls::count() - before, c.flushes) << c.what;
        EXPECT_FALSE(temp.exists(QStringLiteral("copy"))) << c.what;
        // Removing what is already gone answers false and does not throw.
        EXPECT_FALSE(c.remove(copy)) << c.what << ": nothing left to remove";
    }
    // A plain file is accepted as well as a folder.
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
    // The same taken target that gives false from moveIfFree is an error here; the two calls
    // differ in how they report it, and both leave source and target as they were.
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
    // "new" and "old" are both three bytes long, so comparing sizes alone would wrongly call them
    // equal.
    EXPECT_FALSE(FileKit::sameContent(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("taken.png"))));
    EXPECT_TRUE(FileKit::moveIfFree(temp.filePath(QStringLiteral("a.png")), temp.filePath(QStringLiteral("moved.png"))));
    // The source a.png is missing from the list because the move took it away, while the copy made
    // before it stays.
    EXPECT_EQ(temp.files(), QStringList({QStringLiteral("copy.png"), QStringLiteral("moved.png"), QStringLiteral("taken.png")}));
}

TEST(FileKit, ReadsTellMissingFilesAndBrokenTextApart)
{
    TempRoot temp;
    temp.write(QStringLiteral("good.md"), QStringLiteral("你好"));
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so the file exists and can be read but
    // cannot be decoded.
    temp.write(QStringLiteral("bad.md"), QByteArray("\xff\xfe broken"));
    EXPECT_EQ(FileKit::readUtf8(temp.filePath(QStringLiteral("good.md")), ReadLimits::memoText), QStringLiteral("你好"));
    EXPECT_EQ(kindOf([&] { FileKit::readUtf8(temp.filePath(QStringLiteral("bad.md")), ReadLimits::memoText); }),
              FileError::Kind::readFailed);
    EXPECT_EQ(kindOf([&] { FileKit::readFile(temp.filePath(QStringLiteral("none.md")), ReadLimits::memoText); }),
              FileError::Kind::noSuchFile);
    // The check just above already requires this read to throw. Here the wording is compared: it
    // gives the file's bare name, not its full path.
    try {
        FileKit::readFile(temp.filePath(QStringLiteral("none.md")), ReadLimits::memoText);
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法读取文件“none.md”：文件不存在"));
    }
}

// A pipe with no writer would block the open (and a read) for good; a device may never
// end (/dev/zero) or give nothing that is the file's (/dev/null). Every way in that reads
// a file refuses them, and a regular file past its bound is not read either.
TEST(FileKit, OnlyRegularFilesAreReadAndNoneBeyondItsBound)
{
    TempRoot temp;
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.filePath(QStringLiteral("pipe.md"))).constData(), 0600), 0);
    // Reached through a link, so the refusal must judge what the link leads to and not the link
    // itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), temp.filePath(QStringLiteral("device.md"))));
    temp.write(QStringLiteral("big.md"), QByteArray(2048, 'x'));
    temp.write(QStringLiteral("small.md"), QByteArray("small"));
    QDir().mkpath(temp.filePath(QStringLiteral("folder.md")));
    const auto at = [&](const char *name) { return temp.filePath(QString::fromLatin1(name)); };

    const struct {
        const char *what;
        std::function<void()> step;
        // A folder is refused too, but as readFailed, while pipes and devices give notRegularFile.
        FileError::Kind kind;
    } cases[] = {
        {"read a pipe", [&] { FileKit::readFile(at("pipe.md"), ReadLimits::memoText); }, FileError::Kind::notRegularFile},
        {"read a device", [&] { FileKit::readUtf8(at("device.md"), ReadLimits::memoText); }, FileError::Kind::notRegularFile},
        {"read a folder", [&] { FileKit::readFile(at("folder.md"), ReadLimits::memoText); }, FileError::Kind::readFailed},
        {"read past the bound", [&] { FileKit::readFile(at("big.md"), 1024); }, FileError::Kind::tooLarge},
        {"copy a pipe", [&] { FileKit::copyNoReplace(at("pipe.md"), at("copy.md")); }, FileError::Kind::notRegularFile},
        {"compare with a pipe", [&] { FileKit::sameContent(at("small.md"), at("pipe.md")); },
         FileError::Kind::notRegularFile},
        {"read the head of a pipe", [&] { FileKit::readLeadingBytes(at("pipe.md"), 4); }, FileError::Kind::notRegularFile},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kindOf(c.step), c.kind) << c.what;

    // The copy was refused before anything appeared under the target name.
    EXPECT_FALSE(temp.exists(QStringLiteral("copy.md")));
    // The bound is inclusive: 2048 bytes pass a limit of 2048, while the same file was tooLarge
    // for 1024.
    EXPECT_EQ(FileKit::readFile(at("big.md"), 2048).size(), 2048);
    EXPECT_EQ(FileKit::readLeadingBytes(at("small.md"), 4), QByteArray("smal"));
    // Asking for more than the file holds gives the five bytes there are, without an error or
    // padding.
    EXPECT_EQ(FileKit::readLeadingBytes(at("small.md"), 64), QByteArray("small"));
    try {
        FileKit::readFile(at("pipe.md"), ReadLimits::memoText);
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("无法读取文件“pipe.md”：它不是普通文件（管道、设备或套接字）"));
    }
}

// A read sized by what fstat said still reads the whole file when it grew or shrank since,
// and still stops at the bound.
TEST(FileKit, AReadSizedBeforehandReadsWhatIsThere)
{
    TempRoot temp;
    const QByteArray content(100 * 1024, 'x');
    temp.write(QStringLiteral("memo.md"), content);
    const struct {
        // The size the reader is told to expect, which may be wrong. With 102400 bytes on disk, 10
        // stands for a file that grew since and 204800 for one that shrank.
        qint64 announced;
        // The bound applies to the bytes really read: a limit of 102399 fails even though only 10
        // were announced, and a limit of exactly 102400 passes.
        qint64 limit;
        bool tooLarge;
    } cases[] = {
        {0, ReadLimits::memoText, false},
        {10, ReadLimits::memoText, false},
        {content.size(), ReadLimits::memoText, false},
        {content.size() * 2, ReadLimits::memoText, false},
        {10, content.size() - 1, true},
        {content.size(), content.size(), false},
    };
    for (const auto &c : cases) {
        // Opened anew for each case, since reading moves the descriptor's offset and a reused one
        // would start at the end.
        const UniqueFd fd = FileKit::openRegularFile(temp.filePath(QStringLiteral("memo.md")));
        const auto read = [&] { return FileKit::readOpenFile(fd.get(), c.announced, QStringLiteral("memo.md"), c.limit); };
        if (c.tooLarge)
            EXPECT_EQ(kindOf(read), FileError::Kind::tooLarge) << c.announced;
        else
            EXPECT_EQ(read(), content) << c.announced;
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
        // The path looked at after the step, with present telling whether it should exist then;
        // the removals expect it gone. The order of the cases matters: the copy makes copy.png,
        // the move turns it into moved.png, and the removal deletes that.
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
        // One capture per case, so each step has to log its own failed flush.
        const LogCapture log;
        {
            // Lives only in this inner block, so folder flushes work again before the results are
            // checked.
            const SyncCalls::FailingFolderFlushes failing;
            EXPECT_NO_THROW(c.step()) << c.what;
        }
        EXPECT_EQ(temp.exists(QString::fromLatin1(c.landed)), c.present) << c.what;
        // Shows that the flush was really tried and its failure logged, not skipped.
        EXPECT_TRUE(log.contains(QStringLiteral("无法刷新文件夹"))) << c.what;
    }
    // old.md existed before the replace, so its presence alone proved nothing; the content does.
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
    // Sorted because the test does not rely on the order in which a folder lists its entries.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("sub"), QStringLiteral("visible.md")}));
    // Passing true adds the hidden file to the two names above.
    EXPECT_EQ(FileKit::entryNames(temp.filePath(QStringLiteral("d")), true).size(), 3);
    EXPECT_EQ(kindOf([&] { FileKit::entryNames(temp.filePath(QStringLiteral("nothing"))); }), FileError::Kind::noSuchFile);

    // Kinds as the entries are, links not followed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.filePath(QStringLiteral("d/pipe"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(temp.filePath(QStringLiteral("d/sub")), temp.filePath(QStringLiteral("d/link"))));
    QMap<QString, FileKit::EntryKind> kinds;
    for (const FileKit::FolderEntry &entry : FileKit::folderEntries(temp.filePath(QStringLiteral("d"))))
        kinds.insert(entry.name, entry.kind);
    // The hidden file is absent here as well, and the link to a folder counts as a link. The map
    // makes the comparison independent of listing order; the outer parentheses keep the commas of
    // the type from splitting the macro's arguments.
    EXPECT_EQ(kinds, (QMap<QString, FileKit::EntryKind>{{QStringLiteral("link"), FileKit::EntryKind::link},
                                                         {QStringLiteral("pipe"), FileKit::EntryKind::special},
                                                         {QStringLiteral("sub"), FileKit::EntryKind::folder},
                                                         {QStringLiteral("visible.md"), FileKit::EntryKind::file}}));

    EXPECT_TRUE(FileKit::removeFile(temp.filePath(QStringLiteral("d/visible.md"))));
    EXPECT_FALSE(FileKit::removeFile(temp.filePath(QStringLiteral("d/visible.md"))));
    // By now the folder holds a hidden file, a pipe, a link and a subfolder, and the removal has
    // to cope with them all.
    EXPECT_TRUE(FileKit::removeRecursively(temp.filePath(QStringLiteral("d"))));
    EXPECT_FALSE(FileKit::removeRecursively(temp.filePath(QStringLiteral("d"))));
    EXPECT_TRUE(temp.files().isEmpty());
}

} // namespace
