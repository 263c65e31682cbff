/*
 * Unpacks real and hand-made ZIP archives into temporary folders and checks the files, modes,
 * times and errors that come out. Each test builds an archive, with the zip program or with
 * ZipFixture, makes the target folder itself, and passes unpack a limit on bytes and one on
 * entries. The refusal tests check the kind or wording of the error, and some also check what is
 * on disk afterwards, since a refusal may leave earlier entries behind. The umask belongs to the
 * whole process, so a scope object sets and restores it.
 */
#include "Core/Storage/Backup/ZipUnpacker.h"
#include "BackupFixtures.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/FileError.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>

namespace {

using Kind = ZipUnpacker::Refusal::Kind;

// Every file below `folder` with its size on disk, to see how much a refused unpacking
// wrote before it stopped.
qint64 bytesBelow(const QString &folder)
{
    qint64 total = 0;
    const auto tree = BackupFixtures::tree(folder);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (it.value() != "<dir>")
            total += it.value().size();
    }
    return total;
}

mode_t modeOf(const QString &path)
{
    // lstat describes the entry itself and not what a link points to; the mask in the return drops
    // the file type, so 0100600 comes back as 0600.
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// Sets the process's umask while it lives.
class UmaskScope {
public:
    // umask returns the old mask as it sets the new one, so the value to restore is caught in the
    // same call.
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_previous;
};

} // namespace

TEST(ZipUnpackerTest, UnpacksWhatZipWroteWithModesTimesAndNames)
{
    TempRoot temp;
    temp.write("source/2024-03-05/001.md", QByteArray("memo"));
    temp.write("source/2024-03-05/语音 1.m4a", QByteArray(300000, 'a')); // deflated
    temp.write("source/bin/Zavelo", QByteArray("#!/bin/sh\n"));
    temp.write("source/_config/tags.yaml", QByteArray("tags: []\n"));
    // No file lies in this folder, so it can reach the target only through its own entry in the
    // archive.
    QDir().mkpath(temp.filePath("source/empty"));
    QFile::setPermissions(temp.filePath("source/bin/Zavelo"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(temp.filePath("source/_config/tags.yaml"), QFile::ReadOwner | QFile::WriteOwner);
    // The odd second matters: DOS time counts in steps of two seconds, so 31 can come back only
    // from a finer timestamp in the archive.
    const QDateTime memoTime(QDate(2023, 7, 1), QTime(8, 15, 31));
    {
        QFile memo(temp.filePath("source/2024-03-05/001.md"));
        ASSERT_TRUE(memo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(memo.setFileTime(memoTime, QFileDevice::FileModificationTime));
    }
    // "-fz" writes the ZIP64 records a large journal's archive needs.
    QProcess zip;
    // Running inside the source folder makes the stored names relative to it, such as
    // 2024-03-05/001.md, so the two trees can be compared key by key.
    zip.setWorkingDirectory(temp.filePath("source"));
    zip.start("/usr/bin/zip", {"-q", "-r", "-fz", temp.filePath("archive.zip"), "."});
    ASSERT_TRUE(zip.waitForFinished(-1));
    ASSERT_EQ(zip.exitCode(), 0);

    const QString target = temp.filePath("target");
    QDir().mkpath(target);
    // The result is the number of content bytes unpacked: memo 4, recording 300000, script 10 and
    // tags 9 make 300023, below the limit of 1048576. Folders add nothing.
    EXPECT_EQ(ZipUnpacker::unpack(temp.filePath("archive.zip"), target, {1 << 20, 100}), 4 + 300000 + 10 + 9);
    EXPECT_EQ(BackupFixtures::tree(target), BackupFixtures::tree(temp.filePath("source")));
    EXPECT_EQ(modeOf(target + "/bin/Zavelo"), mode_t(0750));
    EXPECT_EQ(modeOf(target + "/_config/tags.yaml"), mode_t(0600));
    EXPECT_EQ(QFileInfo(target + "/2024-03-05/001.md").lastModified(), memoTime);
}

TEST(ZipUnpackerTest, RefusesArchivesThatLieOrReachOutsideAndWritesNoMoreThanItMay)
{
    const QByteArray memo = BackupFixtures::memoText("memo");
    const QByteArray zeros(4 << 20, '\0'); // a few kilobytes deflated
    // An end record with no entries, as the archive's comment.
    const QByteArray emptyEndRecord = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    // How much may be on disk depends on when the refusal comes. An entry declared as 1000 bytes
    // may put out those 1000 after the memo before it. With the total limit at 4194304 + 100,
    // a.bin fits whole and b.bin may add 100. Over the bound of the archive's kind, b.bin may
    // write nothing, so only the memo ahead of it counts. Rows with 0 must fail before the first
    // byte of content.
    const struct {
        const char *what;
        ZipFixture archive;
        qint64 limit;
        Kind kind;
        QString message;
        // The most the refused unpacking may have written.
        qint64 mostWritten;
        // The bound of the archive's kind.
        qint64 archiveBytes = std::numeric_limits<qint64>::max();
    } cases[] = {
        {"an entry inflating past the size it declares",
         ZipFixture().file("a.md", memo).deflated("big.bin", zeros, 1000), 1 << 30, Kind::sizeMismatch,
         "“big.bin”解压后比它记录的大小更大", memo.size() + 1000},
        {"an entry inflating short of its size", ZipFixture().deflated("a.md", memo, memo.size() + 1), 1 << 30,
         Kind::sizeMismatch, "“a.md”解压后比它记录的大小更小", memo.size()},
        {"more than the limit in all", ZipFixture().deflated("a.bin", zeros).deflated("b.bin", zeros), (4 << 20) + 100,
         Kind::exceedsLimit, "解压后的内容超出可用空间", (4 << 20) + 100},
        {"more than its kind unpacks to", ZipFixture().file("a.md", memo).deflated("b.bin", zeros).file("c.md", memo),
         1 << 30, Kind::tooLarge, "“b.bin”使压缩包解压后的内容超过 4 MB 的上限", memo.size(), 4 << 20},
        {"two records for one entry's data", ZipFixture().file("a.md", memo).deflated("b.bin", zeros).alias("c.bin", 1),
         1 << 30, Kind::damaged, "压缩包已损坏：“c.bin”的数据与另一个条目重叠", memo.size() + zeros.size()},
        {"a DOS folder holding data", ZipFixture().dosEntry("photos", zeros, 0x10), 1 << 30, Kind::damaged,
         "压缩包已损坏：“photos”标为文件夹，却含有数据", 0},
        {"fewer entries counted than the directory holds", ZipFixture().file("a.md", memo).file("b.md", memo).claimingEntries(1),
         1 << 30, Kind::damaged, "压缩包已损坏：目录中的条目多于结尾记录所记的 1 个", memo.size()},
        {"an end record in the comment", ZipFixture().file("a.md", memo).comment("note " + emptyEndRecord), 1 << 30,
         Kind::damaged, "压缩包已损坏：注释中另有一条目录结尾记录", 0},
        {"a parent-folder name", ZipFixture().file("a/../../x.md", memo), 1 << 30, Kind::unsafeEntry,
         "“a/../../x.md”的路径不安全", 0},
        {"an absolute name", ZipFixture().file("/tmp/x.md", memo), 1 << 30, Kind::unsafeEntry,
         "“/tmp/x.md”的路径不安全", 0},
        {"a symbolic link", ZipFixture().symbolicLink("a.md", "/etc/passwd"), 1 << 30, Kind::unsafeEntry,
         "“a.md”是链接", 0},
        {"a device", ZipFixture().file("a.md", {}, 020644), 1 << 30, Kind::unsafeEntry, "“a.md”不是普通文件或文件夹",
         0},
        {"the same name twice", ZipFixture().file("a.md", memo).file("a.md", "other"), 1 << 30, Kind::damaged,
         "压缩包已损坏：“a.md”与前面的条目重名", memo.size()},
        {"one place spelt twice", ZipFixture().file("a/b.md", memo).file("a//./b.md", "other"), 1 << 30, Kind::damaged,
         "压缩包已损坏：“a//./b.md”与前面的条目重名", memo.size()},
        {"a folder where a file is", ZipFixture().file("a", memo).folder("a"), 1 << 30, Kind::damaged,
         "压缩包已损坏：“a/”与前面的条目重名", memo.size()},
        {"a file inside a file", ZipFixture().file("a", memo).file("a/b.md", "other"), 1 << 30, Kind::damaged,
         "压缩包已损坏：“a/b.md”的上级文件夹与前面的文件重名", memo.size()},
        {"a NUL in the name", ZipFixture().rawName(QByteArray("a\0b.md", 6), memo), 1 << 30, Kind::unsafeEntry,
         "“a\\0b.md”的路径不安全", 0},
        {"a name longer than a file system holds", ZipFixture().file(QString(300, 'n') + ".md", memo), 1 << 30,
         Kind::unwritableName, "“" + QString(60, 'n') + "…" + QString(37, 'n') + ".md”的名称或路径太长，无法解压到这里", 0},
        {"a path deeper than a file system holds", ZipFixture().file(QStringList(30, QString(200, 'd')).join('/') + "/x.md", memo),
         1 << 30, Kind::unwritableName,
         "“" + QString(60, 'd') + "…" + QString(35, 'd') + "/x.md”的名称或路径太长，无法解压到这里", 0},
    };
    for (const auto &c : cases) {
        TempRoot temp;
        c.archive.writeTo(temp.filePath("archive.zip"));
        const QString target = temp.filePath("target");
        QDir().mkpath(target);
        try {
            ZipUnpacker::unpack(temp.filePath("archive.zip"), target, {c.limit, 100, c.archiveBytes});
            ADD_FAILURE() << c.what << ": unpacked";
        } catch (const ZipUnpacker::Refusal &refusal) {
            EXPECT_EQ(refusal.kind(), c.kind) << c.what;
            EXPECT_EQ(refusal.message(), c.message) << c.what;
        } catch (const ZaveloError &error) {
            ADD_FAILURE() << c.what << ": " << error.message().toStdString();
        }
        EXPECT_LE(bytesBelow(target), c.mostWritten) << c.what;
        // The target sits one level below this root, so a/../../x.md would land here as x.md and
        // show up as a third name. entryList sorts by name, which fixes the order expected.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"archive.zip", "target"}))
            << c.what << ": nothing lands beside the folder";
    }
}

TEST(ZipUnpackerTest, DamagedArchivesAndDataAreRefused)
{
    TempRoot temp;
    const QByteArray memo = BackupFixtures::memoText("memo");
    ZipFixture().file("a.md", memo).writeTo(temp.filePath("whole.zip"));
    const QByteArray whole = temp.read("whole.zip");

    QByteArray flipped = whole;
    // The local record has 30 fixed bytes and the four of "a.md", so the data starts at 34 and
    // byte 40 is its seventh. The records themselves stay intact, and only the checksum disagrees.
    flipped[40] = char(flipped[40] ^ 0x55); // inside the stored data
    // The end record is 22 bytes long when there is no comment, so cutting 10 leaves 12 of it and
    // the directory cannot be located from it.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"not a ZIP at all", "just some words"},
        {"cut short", whole.left(whole.size() - 10)},
        {"data that does not match", flipped},
    };
    for (const auto &c : cases) {
        temp.write("archive.zip", c.bytes);
        const QString target = temp.filePath(QStringLiteral("target-") + QLatin1String(c.what));
        QDir().mkpath(target);
        try {
            ZipUnpacker::unpack(temp.filePath("archive.zip"), target, {1 << 20, 100});
            ADD_FAILURE() << c.what << ": unpacked";
        } catch (const ZipUnpacker::Refusal &refusal) {
            EXPECT_EQ(refusal.kind(), Kind::damaged) << c.what;
            EXPECT_TRUE(refusal.message().startsWith("压缩包已损坏：")) << c.what;
        }
    }
}

TEST(ZipUnpackerTest, AStopRequestEndsTheUnpackingBetweenEntries)
{
    TempRoot temp;
    ZipFixture archive;
    for (int i = 0; i < 20; ++i)
        archive.file(QStringLiteral("2024-03-05/%1.md").arg(i, 3, 10, QLatin1Char('0')), "memo");
    archive.writeTo(temp.filePath("archive.zip"));
    const QString target = temp.filePath("target");
    QDir().mkpath(target);
    // count takes in "." and "..", hence 2 + 3; before the folder exists it gives 0, so the first
    // entries go through. unpack is handed no stop argument and finds the request through this
    // scope.
    const CancellationError::Scope stopAfterThree([&] { return QDir(target + "/2024-03-05").count() >= 2 + 3; });
    EXPECT_THROW(ZipUnpacker::unpack(temp.filePath("archive.zip"), target, {1 << 20, 100}), CancellationError);
    // Exactly three: the request has to be asked again before the fourth of the twenty entries is
    // written, and the finished files stay.
    EXPECT_EQ(QDir(target + "/2024-03-05").entryList(QDir::Files).size(), 3);
}

// Python's force_zip64 and other tools write the sizes of every entry into the ZIP64 field;
// an archive past 4 GiB needs it for its offsets. Only the records are read: the 4.5 GiB in
// front of the second entry are a hole of the file.
TEST(ZipUnpackerTest, ArchivesInZip64FormAndPastFourGigabytesUnpack)
{
    const QByteArray memo = BackupFixtures::memoText("memo");
    const QByteArray picture(70000, 'p');
    // 9 * 2^29 is 4831838208, above the 4294967295 that a 32-bit offset can hold. The cast comes
    // first because the shift would overflow an int.
    const qint64 fourAndAHalfGigabytes = qint64(9) << 29;
    const struct {
        const char *what;
        ZipFixture archive;
    } cases[] = {
        {"ZIP64 form", ZipFixture().zip64().folder("2024-03-05").file("2024-03-05/001.md", memo).deflated("2024-03-05/a.png", picture)},
        {"past 4 GiB", ZipFixture().file("2024-03-05/001.md", memo).hole(fourAndAHalfGigabytes).deflated("2024-03-05/a.png", picture)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot temp;
        c.archive.writeTo(temp.filePath("archive.zip"));
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(temp.filePath("archive.zip")).constData(), &status), 0);
        // st_blocks counts the units of 512 bytes really allocated. With a true hole that is far
        // below 64 MiB; where the hole was filled in, the rest of the test is skipped, later rows
        // included.
        if (qint64(status.st_blocks) * 512 > (qint64(64) << 20))
            GTEST_SKIP() << "this file system keeps no holes in files";
        const QString target = temp.filePath("target");
        QDir().mkpath(target);
        // The hole is not content: a limit of 1 MiB is enough for the memo and the 70000 bytes of
        // the picture, though the second archive is larger than 4 GiB.
        EXPECT_EQ(ZipUnpacker::unpack(temp.filePath("archive.zip"), target, {1 << 20, 100}), memo.size() + picture.size());
        EXPECT_EQ(temp.read("target/2024-03-05/001.md"), memo);
        EXPECT_EQ(temp.read("target/2024-03-05/a.png"), picture);
    }
}

// Each use bounds the entries it takes: past the bound nothing is written, and the count
// comes from the end record, not from walking the entries.
TEST(ZipUnpackerTest, MoreEntriesThanTheLimitAreRefusedBeforeAnyIsWritten)
{
    // Five million does not fit the 16-bit counts of the plain end record. Only one entry stands
    // behind that claim, so the number in the message can come only from the declaration.
    const struct {
        const char *what;
        ZipFixture archive;
        QString message;
    } cases[] = {
        {"four entries", ZipFixture().file("a.md", "a").file("b.md", "b").file("c.md", "c").file("d.md", "d"),
         "压缩包有 4 个条目，超过了 3 个的上限"},
        {"five million declared", ZipFixture().file("a.md", "a").claimingEntries(5000000),
         "压缩包有 5000000 个条目，超过了 3 个的上限"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot temp;
        c.archive.writeTo(temp.filePath("archive.zip"));
        const QString target = temp.filePath("target");
        QDir().mkpath(target);
        try {
            ZipUnpacker::unpack(temp.filePath("archive.zip"), target, {1 << 20, 3});
            ADD_FAILURE() << "unpacked";
        } catch (const ZipUnpacker::Refusal &refusal) {
            EXPECT_EQ(refusal.kind(), Kind::tooManyEntries);
            EXPECT_EQ(refusal.message(), c.message);
        }
        EXPECT_TRUE(QDir(target).isEmpty());
        EXPECT_THROW(ZipUnpacker::requireEntriesWithin(temp.filePath("archive.zip"), 3), ZipUnpacker::Refusal);
        // The bound is inclusive: the second archive declares exactly 5000000 entries and passes.
        EXPECT_NO_THROW(ZipUnpacker::requireEntriesWithin(temp.filePath("archive.zip"), 5000000));
    }
}

// A folder made only because a file lies in it is made as mkdir makes one: the umask
// decides. A folder the archive lists keeps its own bits, with full access for the owner.
TEST(ZipUnpackerTest, FoldersTheArchiveDoesNotListGetTheUsualMode)
{
    TempRoot temp;
    // A name with a trailing slash given to file() makes a folder entry with a chosen mode;
    // folder() would fix it at 040755.
    ZipFixture()
        .file("day/inner/001.md", "memo")
        .file("private/", {}, 040700)
        .file("shared/", {}, 040755)
        .file("readonly/", {}, 040555)
        .file("readonly/a.md", "a")
        .writeTo(temp.filePath("archive.zip"));
    const QString target = temp.filePath("target");
    QDir().mkpath(target);
    {
        const UmaskScope umask(027);
        ZipUnpacker::unpack(temp.filePath("archive.zip"), target, {1 << 20, 100});
    }
    // mkdir's 0777 without the bits of 027 is 0750.
    EXPECT_EQ(modeOf(target + "/day"), mode_t(0750));
    EXPECT_EQ(modeOf(target + "/day/inner"), mode_t(0750));
    EXPECT_EQ(modeOf(target + "/private"), mode_t(0700));
    // Under 027 a plain mkdir would give 0750 here, so 0755 shows that the listed bits were set
    // whatever the umask.
    EXPECT_EQ(modeOf(target + "/shared"), mode_t(0755));
    // 0555 with the owner's 0700 added is 0755; without the write bit an ordinary user could not
    // create a.md inside it.
    EXPECT_EQ(modeOf(target + "/readonly"), mode_t(0755));
    EXPECT_EQ(temp.read("target/readonly/a.md"), "a");
}
