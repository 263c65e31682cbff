/*
 * Runs flomo imports against real files in temporary folders and checks what ends up on disk. Most
 * tests write an export, either a page with its media beside it or a ZIP archive, preview or
 * import it with a FlomoImporter, and read the day folders back through a DayStore. Two tests
 * drive FlomoMemoWriter directly, to reach states an import would meet only if files changed under
 * it. Counts in the result are checked together with the files, because a leftover file that no
 * memo lists is as much a failure as a lost memo.
 */
#include "Import/FlomoImporter.h"
#include "Import/FlomoImportError.h"
#include "Import/FlomoMemoWriter.h"

#include "FlomoExportFixture.h"
#include "support/LogCapture.h"
#include "support/ProcessStopGuard.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"
#include "support/UnmountedRoot.h"
#include "support/ZipFixture.h"

#include "Core/Storage/AttachmentStorage.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <limits>

using FlomoExportFixture::memoHtml;
using FlomoExportFixture::pngBytes;
using FlomoExportFixture::ZipBuilder;

namespace {

// The fixture's clock stands on a third day, 2025-06-01, so a memo filed under the current day
// cannot be mistaken for one of these two.
const QDate importDay1(2024, 1, 2);
const QDate importDay2(2024, 3, 5);

// Gives each test an empty data root and a separate folder for exports, so that reading an export
// can never show up as a change of the data. The order of the members matters: paths is built from
// root, and dayStore and importer from paths and clock, and C++ initialises members as they are
// declared. The importer here has its default limits; tests that need small limits or a made-up
// disk space build their own.
class FlomoImporterTest : public ::testing::Test {
protected:
    TempRoot root;
    TempRoot exports;
    DiskPaths paths{root.path()};
    StorageTestKit::ManualClock clock{QDateTime(QDate(2025, 6, 1), QTime(12, 0))};
    DayStore dayStore{paths, clock.clock()};
    FlomoImporter importer{paths, clock.clock()};

    // The page always goes to the same place, so a reference such as "file/a.png" finds what a
    // test wrote to export/file/a.png.
    QString writePage(const QStringList &memos)
    {
        exports.write("export/index.html", FlomoExportFixture::page(memos).toUtf8());
        return exports.filePath("export/index.html");
    }

    // The store lists a later memo ahead of an earlier one; turned round, index 0 is the first
    // memo written.
    QList<Memo> memosOf(const QDate &day) const
    {
        QList<Memo> memos = dayStore.listMemos(day);
        std::reverse(memos.begin(), memos.end());
        return memos;
    }

    // Reads under the limit for memo text, which is enough for the small pictures it is used on.
    // Tests with larger media read with ReadLimits::media instead.
    QByteArray attachmentBytes(const QDate &day, const QString &name) const
    {
        return FileKit::readFile(paths.attachmentDir(day) + QLatin1Char('/') + name, ReadLimits::memoText);
    }

    // Attachments lie beside the memos in the day folder, so this names both, and a picture left
    // behind shows up as an extra entry.
    QStringList filesOf(const QDate &day) const { return FileKit::entryNames(paths.dayDir(day)); }
    // Hidden names too: a temporary file left by a cut write would show here.
    QStringList everythingIn(const QDate &day) const
    {
        QStringList names = FileKit::entryNames(paths.dayDir(day), true);
        // Attachment names are not known beforehand, so a caller can only compare this with a list
        // it has sorted the same way.
        names.sort();
        return names;
    }

    // A video's bytes: incompressible, so a deflated entry is as large as the file.
    static QByteArray videoBytes(qsizetype size)
    {
        // The explicit length is needed because the literal starts with zero bytes, at which a
        // plain C string would end. It is split in two because the "f" of "ftyp" is a hex digit
        // and would otherwise be read as part of \x18.
        QByteArray bytes("\0\0\0\x18" "ftypmp42", 12);
        // The fixed seed gives the same bytes at every call, so a test can ask for a content again
        // to compare it. A shorter result is the beginning of a longer one.
        QRandomGenerator noise(11);
        while (bytes.size() < size)
            bytes.append(char(noise.generate() & 0xFF));
        return bytes;
    }
};

// Read limits small enough that a file of a few kilobytes is past them.
const MediaReadBudget::Limits importTestSmallLimits{1000, qint64(4) << 30, 256};

TEST_F(FlomoImporterTest, PreviewCountsNewDuplicateMediaAndTagsWithoutWriting)
{
    // Stored decomposed, exported composed: the same text under canonical equivalence.
    StorageTestKit::put(root, importDay1, StorageTestKit::memo(1, QStringLiteral("  cafe\u0301  ")));
    exports.write("export/file/a.png", pngBytes('a'));
    exports.write("export/file/v.m4a", QByteArray("audio"));
    // file/gone.png is never written, so one reference has no file behind it.
    const QString page = writePage({
        memoHtml("2024-01-02 09:00", "<p>caf\u00e9 #t1</p>", {"file/a.png"}),
        memoHtml("2024-01-02 10:00", "<p>new one #t2</p>", {"file/v.m4a"}),
        memoHtml("2024-03-05 10:00", "<p>new two #t1</p>", {"file/gone.png", "file/a.png"}),
        memoHtml("2024-03-05 11:00", "<p>new two #t3</p>"),
    });
    // Taken after the stored memo is in place, so that any difference later comes from the
    // preview.
    const auto before = StorageTestKit::snapshot(root);

    const ImportPreviewSummary summary = importer.previewFromPath(page);
    // Of the 4 memos, "café" has its twin in the store, which leaves 3 new and 1 duplicate. Both
    // memos of 2024-03-05 count as new although their bodies are the same once the tags are taken
    // off: the preview compares with what is stored, not the exported memos with each other.
    EXPECT_EQ(summary,
              (ImportPreviewSummary{"index.html", 4, 3, 1, 2, "2024-01-02 ~ 2024-03-05", 2, 1, 1,
                                    QStringList{"t1", "t2", "t3"}, 0}));
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
}

TEST_F(FlomoImporterTest, ImportWritesNewMemosWithTheirMediaAndSkipsDuplicates)
{
    exports.write("export/file/a.png", pngBytes('a'));
    exports.write("export/file/pic.undefined", pngBytes('u'));
    exports.write("export/file/blob.undefined", QByteArray("no known type"));
    const QString page = writePage({
        memoHtml("2024-01-02 09:00", "<p>first #读书</p>", {"file/a.png", "file/pic.undefined", "file/a.png"}),
        memoHtml("2024-01-02 10:00", "<p> first </p>", {"file/a.png"}),
        memoHtml("2024-03-05 10:00", "<p>second</p>", {"file/blob.undefined", "file/missing.png"}),
        memoHtml("unreadable", "<p>third</p>"),
    });

    const FlomoImporter::Result result = importer.importFromPath(page);
    // Four files are saved: three for the first memo and file/blob.undefined for the second. The
    // a.png of the repeated "first" is not among them, as media are saved only for a memo that
    // takes them. The one missing is file/missing.png.
    EXPECT_EQ(result, (FlomoImporter::Result{3, 3, 4, 1}));

    const QList<Memo> day1 = memosOf(importDay1);
    ASSERT_EQ(day1.size(), 1) << "the same body on the same day is written once";
    EXPECT_EQ(day1[0].source, QStringLiteral("flomo"));
    EXPECT_EQ(day1[0].tags, (QStringList{"读书", "_flomo_import"}));
    EXPECT_EQ(day1[0].time, QStringLiteral("09:00"));
    ASSERT_EQ(day1[0].attachments().size(), 3) << "a reference listed twice is stored twice";
    EXPECT_TRUE(day1[0].attachments()[1].endsWith(QLatin1String(".png"))) << "\".undefined\" stored as its bytes show";
    EXPECT_NE(day1[0].attachments()[0], day1[0].attachments()[2]);
    EXPECT_EQ(attachmentBytes(importDay1, day1[0].attachments()[2]), pngBytes('a'));

    const QList<Memo> day2 = memosOf(importDay2);
    ASSERT_EQ(day2.size(), 1);
    ASSERT_EQ(day2[0].attachments().size(), 1);
    EXPECT_FALSE(day2[0].attachments()[0].contains(QLatin1Char('.'))) << "bytes of no known type get no extension";

    // A date that cannot be read puts the memo on the clock's day, but at 00:00 rather than at the
    // clock's 12:00.
    const QList<Memo> today = memosOf(QDate(2025, 6, 1));
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today[0].time, QStringLiteral("00:00"));

    // Even the missing count is 0: the memo that names file/missing.png is now a duplicate with an
    // attachment, so its media are not looked at again. The undated memo finds its twin because
    // the clock still shows the same day.
    EXPECT_EQ(importer.importFromPath(page), (FlomoImporter::Result{0, 0, 0, 0})) << "everything is stored now";
}

// A stored memo with the same body but no attachments receives the exported media itself, instead
// of a second memo being created beside it.
TEST_F(FlomoImporterTest, AStoredTwinWithoutAttachmentsIsCompletedOnce)
{
    const Memo twin = StorageTestKit::memo(1, QStringLiteral("twin"));
    StorageTestKit::put(root, importDay1, twin);
    // The folder inside this archive is flomo/, not export/ as elsewhere: references are resolved
    // from where the page lies, whatever the folder is called.
    const QString archive =
        ZipBuilder()
            .entry(
                {"flomo/index.html",
                 FlomoExportFixture::page({memoHtml("2024-01-02 09:00", "<p>twin</p>", {"file/a.png", "file/b.png"})})
                     .toUtf8()})
            .entry({"flomo/file/a.png", pngBytes('a')})
            .entry({"flomo/file/b.png", pngBytes('b')})
            .writeTo(exports, "twin.zip");

    EXPECT_EQ(importer.importFromPath(archive), (FlomoImporter::Result{0, 1, 2, 0}));
    const QList<Memo> day = memosOf(importDay1);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].tags, twin.tags) << "only the attachments change";
    EXPECT_EQ(day[0].updatedAt, twin.updatedAt);
    ASSERT_EQ(day[0].attachments().size(), 2);
    EXPECT_EQ(attachmentBytes(importDay1, day[0].attachments()[1]), pngBytes('b'));

    // The twin has attachments by now and counts as a plain duplicate. Were it completed again,
    // every further import would add two more files.
    EXPECT_EQ(importer.importFromPath(archive), (FlomoImporter::Result{0, 0, 0, 0}));
}

TEST_F(FlomoImporterTest, ExportsWithoutMemosAreRefused)
{
    const QString page = writePage({});
    const std::optional<FlomoImportError> error =
        StorageTestKit::caught<FlomoImportError>([&] { importer.previewFromPath(page); });
    // ASSERT, not EXPECT: the next line dereferences the optional, which is undefined when nothing
    // was thrown.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message(), QStringLiteral("没有找到可导入的笔记"));
}

TEST_F(FlomoImporterTest, AFailedMemoWriteRemovesTheMediaSavedForIt)
{
    // The day's numbers are used up, so the memo cannot be created.
    StorageTestKit::put(root, importDay1,
                        StorageTestKit::memo(std::numeric_limits<int>::max(), QStringLiteral("last")));
    exports.write("export/file/a.png", pngBytes('a'));
    const QString page = writePage({memoHtml("2024-01-02 09:00", "<p>new</p>", {"file/a.png"})});
    const QStringList before = filesOf(importDay1);

    // Media are saved before the memo that lists them, so the picture is already in the day folder
    // when numbering fails. The import has to remove it again and still let the error through.
    EXPECT_TRUE(StorageTestKit::caught<DayStore::SequenceExhausted>([&] { importer.importFromPath(page); }));
    EXPECT_EQ(filesOf(importDay1), before);
}

TEST_F(FlomoImporterTest, ATwinEditedSinceItWasListedKeepsTheEditAndGetsNoFiles)
{
    // Two states of one memo: "listed" is what an import read earlier, "edited" is what lies on
    // disk when it comes to write. Both have number 1, so the second put replaces 001.md.
    const Memo listed = StorageTestKit::memo(1, QStringLiteral("twin"));
    StorageTestKit::put(root, importDay1, listed);
    Memo edited = listed;
    edited.tags = {QStringLiteral("edited")};
    StorageTestKit::put(root, importDay1, edited);
    const std::optional<QString> saved =
        AttachmentStorage::save(pngBytes('a'), QStringLiteral("png"), paths.attachmentDir(importDay1));
    ASSERT_TRUE(saved.has_value());

    const FlomoMemoWriter writer(dayStore);
    // The writer holds the copy it is given against the one on disk. They differ in their tags, so
    // it writes nothing, returns no memo and removes the picture that was saved for the twin.
    EXPECT_EQ(writer.completeTwin(listed, importDay1, {*saved}), std::nullopt);
    EXPECT_EQ(memosOf(importDay1), QList<Memo>{edited});
    EXPECT_EQ(filesOf(importDay1), QStringList{"001.md"});

    // The same call with the current copy succeeds, which shows that the refusal above came from
    // the edit alone.
    const std::optional<Memo> completed = writer.completeTwin(edited, importDay1, {});
    ASSERT_TRUE(completed.has_value()) << "against the copy on disk it goes through";
}

// A day folder linked out of the root takes no memo, and the clean-up after that refused
// write removes nothing there: the files of those names are not the import's.
TEST_F(FlomoImporterTest, AWriteRefusedInADayLinkedOutOfTheRootRemovesNothingThere)
{
    TempRoot outside;
    outside.write("theirs/A1B2C3D4.png", pngBytes('a'));
    // QFile::link takes the existing target first and the link's name second, so the day folder
    // itself becomes a link to "theirs".
    ASSERT_TRUE(QFile::link(outside.filePath("theirs"), paths.dayDir(importDay1)));
    FlomoImportedMemo imported;
    imported.date = QDateTime(importDay1, QTime(9, 0));
    imported.time = QStringLiteral("09:00");
    imported.body = QStringLiteral("new");

    // The name is passed as a file already saved for this memo, which is what the clean-up would
    // delete by name. Through the link that name reaches the picture in the other folder.
    EXPECT_ANY_THROW(FlomoMemoWriter(dayStore).create(importDay1, imported, {QStringLiteral("A1B2C3D4.png")}));
    EXPECT_EQ(outside.read("theirs/A1B2C3D4.png"), pngBytes('a'));
}

TEST_F(FlomoImporterTest, OnAFrozenRootTheImportStopsWithTheMaintenanceError)
{
    exports.write("export/file/a.png", pngBytes('a'));
    const QString page = writePage({memoHtml("2024-01-02 09:00", "<p>new</p>", {"file/a.png"})});
    // The coordinator is shared by root path, which is how the freeze reaches an importer the
    // fixture built earlier.
    DataWriteCoordinator::shared(root.path()).freeze();
    EXPECT_TRUE(StorageTestKit::caught<DataWriteCoordinator::WriteError>([&] { importer.importFromPath(page); }));
    // Not even the picture may be there, although media are saved ahead of their memo.
    EXPECT_TRUE(root.files().isEmpty());
}

// A media file past the per-file read limit (a 300 MB video, here a few kilobytes past a
// smaller limit) is copied to its place in pieces, whole, and counts as there.
TEST_F(FlomoImporterTest, AMediaFileOverTheReadLimitIsCopiedWholeInPieces)
{
    const QByteArray video = videoBytes(6000);
    // Only the first bytes tell that this is a picture, as its name says nothing. With over 3000
    // bytes it is past the limit of 1000, so its type has to be found while it is copied in
    // pieces.
    const QByteArray unnamed = FlomoExportFixture::pngBytes('u') + videoBytes(3000);
    const QString memos = FlomoExportFixture::page({memoHtml("2024-01-02 09:00", "<p>trip</p>",
                                                             {"file/v.mp4", "file/a.png", "file/shot.undefined"})});
    exports.write("export/index.html", memos.toUtf8());
    exports.write("export/file/v.mp4", video);
    exports.write("export/file/a.png", pngBytes('a'));
    exports.write("export/file/shot.undefined", unnamed);
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"archive",
         ZipBuilder()
             .entry({"export/index.html", memos.toUtf8()})
             .entry({"export/file/v.mp4", video})
             .entry({"export/file/a.png", pngBytes('a')})
             .entry({"export/file/shot.undefined", unnamed, false})
             .writeTo(exports, "trip.zip")},
        {"page with its folder", exports.filePath("export/index.html")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root for each case: in a shared one the second import would find the memo stored
        // and save nothing.
        const TempRoot target;
        const DiskPaths targetPaths(target.path());
        const FlomoImporter limited(targetPaths, clock.clock(), importTestSmallLimits);
        EXPECT_EQ(limited.previewFromPath(c.path).missingAttachments, 0);

        EXPECT_EQ(limited.importFromPath(c.path), (FlomoImporter::Result{1, 1, 3, 0}));
        const QList<Memo> day = DayStore(targetPaths).listMemos(importDay1);
        ASSERT_EQ(day.size(), 1);
        // Attachments keep the order in which the memo lists them, so the indexes below stand for
        // v.mp4, a.png and shot.undefined.
        const QStringList names = day[0].attachments();
        ASSERT_EQ(names.size(), 3);
        const QString folder = targetPaths.attachmentDir(importDay1) + QLatin1Char('/');
        EXPECT_TRUE(names[0].endsWith(QLatin1String(".mp4")));
        EXPECT_EQ(FileKit::readFile(folder + names[0], ReadLimits::media), video);
        EXPECT_EQ(FileKit::readFile(folder + names[1], ReadLimits::media), pngBytes('a'));
        EXPECT_TRUE(names[2].endsWith(QLatin1String(".png"))) << "the type told from the first piece";
        EXPECT_EQ(FileKit::readFile(folder + names[2], ReadLimits::media), unnamed);
    }
}

// The archive holds these files but cannot give them: each is named with what is wrong,
// whether read whole or copied in pieces, instead of counting as not found; nothing of them
// is stored, and the memo still is.
TEST_F(FlomoImporterTest, MediaTheArchiveHoldsButCannotGiveAreNamedWithWhatIsWrong)
{
    const QByteArray picture = pngBytes('l') + videoBytes(3000);
    // The last value is the unpacked size the entry records, ten bytes less than its data gives.
    // The lie shows only while the entry is being unpacked.
    FlomoExportFixture::ZipEntryLayout lying{"export/file/lying.png", picture, true, false, {}, quint32(picture.size() - 10)};
    const QString memos = FlomoExportFixture::page({memoHtml(
        "2024-01-02 09:00", "<p>trip</p>", {"file/lying.png", "file/bomb.png", "file/a.png", "file/gone.png"})});
    const QString path = ZipBuilder()
                             .entry({"export/index.html", memos.toUtf8()})
                             .entry(lying)
                             .entry({"export/file/bomb.png", QByteArray(3 << 20, '\0')})
                             .entry({"export/file/a.png", pngBytes('a')})
                             .writeTo(exports, "damaged.zip");
    // Under the default limits the 3 KB picture is read whole; under the small ones it is past
    // 1000 bytes and copied in pieces. Both ways must end in the same report.
    for (const MediaReadBudget::Limits &limits : {MediaReadBudget::Limits{}, importTestSmallLimits}) {
        SCOPED_TRACE(limits.perFile);
        const TempRoot target;
        const DiskPaths targetPaths(target.path());
        const FlomoImporter::Result result = FlomoImporter(targetPaths, clock.clock(), limits).importFromPath(path);
        EXPECT_EQ(result.memosImported, 1);
        EXPECT_EQ(result.attachmentsImported, 1);
        EXPECT_EQ(result.attachmentsMissing, 1) << "only file/gone.png";
        // The names come sorted, not in the memo's order: bomb.png is first here although the memo
        // lists lying.png before it.
        ASSERT_EQ(result.unreadableMedia.size(), 2);
        // Only the beginning is compared, because the ratio that follows depends on how far the
        // compressor shrinks 3 MB of zeros.
        EXPECT_TRUE(result.unreadableMedia[0].startsWith("“export/file/bomb.png”解压后有 3 MB，是压缩后大小的 "));
        EXPECT_EQ(result.unreadableMedia[1], "“export/file/lying.png”解压后比它记录的大小更大");
        const QList<Memo> day = DayStore(targetPaths).listMemos(importDay1);
        ASSERT_EQ(day.size(), 1);
        EXPECT_EQ(day[0].attachments().size(), 1);
        // Hidden names are counted too, so a temporary file left from a copy that was broken off
        // would make this fail.
        EXPECT_EQ(FileKit::entryNames(targetPaths.dayDir(importDay1), true).size(), 2) << "the memo and a.png";
    }
}

// Thirty records that all name one picture's bytes would store it thirty times: the preview
// and the import refuse the export, naming the entry, before anything is written.
TEST_F(FlomoImporterTest, AnExportWhoseEntriesShareOnePicturesDataIsRefusedWritingNothing)
{
    QStringList memos;
    ZipFixture archive;
    for (int i = 1; i <= 30; ++i) {
        // Padded to two digits, the minutes run from 09:01 to 09:30, so every memo has a valid
        // time of its own.
        memos.append(memoHtml(QStringLiteral("2024-01-02 09:%1").arg(i, 2, 10, QLatin1Char('0')),
                              QStringLiteral("<p>memo %1</p>").arg(i), {QStringLiteral("file/%1.png").arg(i)}));
    }
    archive.deflated("export/index.html", FlomoExportFixture::page(memos).toUtf8())
        .deflated("export/file/1.png", pngBytes('1') + videoBytes(64 << 10));
    // Entry 0 is the page and entry 1 is 1.png, so each of these 29 names leads to the data of
    // 1.png. Unpacked one by one, some 64 KB in the archive would become about 30 times as much on
    // disk.
    for (int i = 2; i <= 30; ++i)
        archive.alias(QStringLiteral("export/file/%1.png").arg(i), 1);
    archive.writeTo(exports.filePath("shared.zip"));

    // 2.png is named because it is the first entry whose data lies where another's already does.
    const QString refusal = QStringLiteral("ZIP 文件无法导入：压缩包已损坏：“export/file/2.png”的数据与另一个条目重叠");
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "import");
        const std::optional<FlomoImportError> error = StorageTestKit::caught<FlomoImportError>([&] {
            if (preview)
                importer.previewFromPath(exports.filePath("shared.zip"));
            else
                importer.importFromPath(exports.filePath("shared.zip"));
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), refusal);
        // The day folder must not even have been created: the refusal comes before the first memo,
        // not after some were stored.
        EXPECT_FALSE(FileKit::exists(paths.dayDir(importDay1)));
    }
}

// The room is checked before each media file is written, whether read whole or copied in
// pieces: one the disk has no room for (with the spare kept for what is written after it)
// is not stored and is named with what it needs; the memo still is. A room that cannot be
// read refuses nothing.
TEST_F(FlomoImporterTest, AMediaFileTheDiskHasNoRoomForIsNamedAndTheMemoStillStored)
{
    const QByteArray video = videoBytes(6000);
    exports.write("export/file/v.mp4", video);
    exports.write("export/file/a.png", pngBytes('a'));
    const QString page = writePage({memoHtml("2024-01-02 09:00", "<p>trip</p>", {"file/v.mp4", "file/a.png"})});
    // 6000 bytes are shown as 5.9 KB. Added to the spare they still round to 64.0 MB, so the
    // amount needed and the amount left can read the same although the room is too small.
    const QString videoShort = QStringLiteral("“file/v.mp4”未保存，磁盘空间不足：需要 64.0 MB（5.9 KB，另留 64.0 MB 余量），磁盘只剩 ");
    const QString pictureShort = QStringLiteral("“file/a.png”未保存，磁盘空间不足：需要 64.0 MB（40 B，另留 64.0 MB 余量），磁盘只剩 ");
    // A file fits if its size plus the spare is within the room. In the first case the video is
    // one byte short while the 40 bytes of the picture fit; in the second, 10 bytes above the
    // spare are too few for either. A file refused this way counts neither as imported nor as
    // missing, hence the 0 before the messages.
    const struct {
        const char *what;
        DiskSpace room;
        FlomoImporter::Result result;
    } cases[] = {
        {"room for the picture only", DiskSpace(FlomoImporter::spareDiskBytes + video.size() - 1),
         {1, 1, 1, 0, {videoShort + QStringLiteral("64.0 MB")}}},
        {"room for neither", DiskSpace(FlomoImporter::spareDiskBytes + 10),
         {1, 1, 0, 0, {pictureShort + QStringLiteral("64.0 MB"), videoShort + QStringLiteral("64.0 MB")}}},
        {"a room that cannot be read", DiskSpace::unknown(), {1, 1, 2, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TempRoot target;
        const DiskPaths targetPaths(target.path());
        // The room given stays the same however much is written. The small limits send the video
        // through the copy in pieces, while the picture is read whole, so both checks are met.
        const FlomoImporter limited(targetPaths, clock.clock(), importTestSmallLimits,
                                    [&](const QString &) { return c.room; });
        EXPECT_EQ(limited.importFromPath(page), c.result);
        const QList<Memo> day = DayStore(targetPaths).listMemos(importDay1);
        ASSERT_EQ(day.size(), 1);
        EXPECT_EQ(FileKit::entryNames(targetPaths.dayDir(importDay1), true).size(), 1 + day[0].attachments().size())
            << "the memo and what it lists, no part of a file not stored";
    }
}

// A root that is no mount of its own (a chroot, a container): the room is read from the
// data root itself, so a video copied in pieces is stored there as anywhere.
TEST_F(FlomoImporterTest, InARootThatIsNoMountOfItsOwnMediaAreStored)
{
    // The export and the data folder lie below one folder that becomes "/" for the code run
    // inside, which is why the paths there are /data and /export.
    const TempRoot unmounted;
    unmounted.write("export/file/v.mp4", videoBytes(6000));
    unmounted.write("export/index.html",
                    FlomoExportFixture::page({memoHtml("2024-01-02 09:00", "<p>trip</p>", {"file/v.mp4"})}).toUtf8());
    FileKit::makePath(unmounted.filePath("data"));
    const std::optional<int> stored = UnmountedRoot::run(unmounted.path(), [&] {
        // No source of disk space is passed in, unlike in the tests around it: the importer's own
        // reading of the room is what is tried here.
        const FlomoImporter rootedImporter(DiskPaths(QStringLiteral("/data")), clock.clock(), importTestSmallLimits);
        const FlomoImporter::Result result = rootedImporter.importFromPath(QStringLiteral("/export/index.html"));
        // Only a number comes back from the run, so the details of a failure are printed.
        std::fprintf(stderr, "stored %d, not stored: %s\n", result.attachmentsImported,
                     qPrintable(result.unreadableMedia.join(QLatin1Char(' '))));
        return result == FlomoImporter::Result{1, 1, 1, 0} ? 0 : 1;
    });
    // An empty result means the root could not be set up, which says nothing about the importer,
    // so the test is skipped rather than failed.
    if (!stored)
        GTEST_SKIP() << "this machine lets no test make a root that is no mount of its own";
    EXPECT_EQ(*stored, 0);
}

// A quit stops the import between two memos, or inside a media file being copied: every
// memo on disk is whole with its media, and no file is left that no memo lists.
TEST_F(FlomoImporterTest, AQuitStopsTheImportBetweenMemosOrInsideACopyLeavingEveryMemoWhole)
{
    const ProcessStopGuard quits;
    exports.write("export/file/a.png", pngBytes('a'));
    exports.write("export/file/v.mp4", videoBytes(6000));
    const QString page = writePage({
        memoHtml("2024-01-02 09:00", "<p>one</p>", {"file/a.png"}),
        memoHtml("2024-01-02 10:00", "<p>two</p>", {"file/a.png", "file/v.mp4"}),
        memoHtml("2024-01-02 11:00", "<p>three</p>"),
    });

    // While the first memo is written.
    const StorageClock quitDuringAWrite = [&] {
        // The request only marks that a stop is wanted. The memo being written is finished, and
        // the import stops before it begins the next one.
        ProcessStop::shared().request();
        return clock.now();
    };
    // As the second memo's video starts to be copied, after its picture was saved: the
    // room is asked for each file, and the video is the third.
    int roomAsked = 0;
    const FlomoImporter::FreeSpace quitBeforeACopy = [&](const QString &) {
        // The calls are for the picture of "one", the picture of "two" and then the video. The
        // counter is not reset between the cases, which works because only one of them uses this
        // function.
        if (++roomAsked == 3)
            ProcessStop::shared().request();
        // An unknown room refuses nothing, so the copy does begin and the stop is met inside it.
        return DiskSpace::unknown();
    };
    const struct {
        const char *name;
        StorageClock clock;
        FlomoImporter::FreeSpace freeSpace;
    } cases[] = {
        {"between memos", quitDuringAWrite, &DiskSpace::at},
        {"inside a copy", clock.clock(), quitBeforeACopy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The request of the previous case still stands and would stop this import too early. The
        // day is emptied as well, or "one" would be a duplicate and no longer be written.
        ProcessStop::shared().withdraw();
        FileKit::removeRecursively(paths.dayDir(importDay1));
        const FlomoImporter stopping(paths, c.clock, importTestSmallLimits, c.freeSpace);

        // A stop is reported by an exception, not by a result with smaller counts that could pass
        // for a finished import.
        EXPECT_THROW(stopping.importFromPath(page), CancellationError);
        const QList<Memo> day = memosOf(importDay1);
        ASSERT_EQ(day.size(), 1);
        EXPECT_EQ(day[0].body, QStringLiteral("one"));
        // With the day emptied, "one" gets number 001 again. In the second case a picture had
        // already been saved for "two", and it must be gone, since no memo on disk lists it.
        QStringList listed = QStringList{QStringLiteral("001.md")} + day[0].attachments();
        listed.sort();
        EXPECT_EQ(everythingIn(importDay1), listed) << "no unlisted file, no temporary file";
        EXPECT_EQ(root.files().filter(QStringLiteral(".meta/")), QStringList()) << "no note of a save left";
    }
}

} // namespace
