/*
 * Builds flomo exports, whole, odd or damaged, in a temporary folder and checks what opening them
 * and reading their media gives. FlomoExport::open() finds the page in a ZIP archive or takes an
 * HTML file; media() then matches the page's references to entries or files, and the source it
 * returns loads, streams or explains each one. A MediaReadBudget limits what is read whole and
 * must outlive the sources made with it. An unusable export throws, while a single unusable medium
 * comes back empty, with its reason in problem(). Message texts are compared literally, so
 * rewording one means changing it here too.
 */
#include "Core/Storage/FileError.h"
#include "Import/FlomoExport.h"
#include "Import/FlomoImportError.h"
#include "Import/ZipArchive.h"
#include "Import/ZipMediaSource.h"

#include "FlomoExportFixture.h"
#include "support/LogCapture.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"
#include "support/ZipFixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/stat.h>

using FlomoExportFixture::ZipBuilder;
using FlomoExportFixture::ZipEntryLayout;

namespace {

// page() must return this text unchanged, so the tests compare against it directly.
const QString readerPage = FlomoExportFixture::page({FlomoExportFixture::memoHtml("2024-01-02", "<p>hello</p>")});

class FlomoExportReaderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so file names may repeat between tests;
    // within one test, writing the same name again replaces the archive.
    TempRoot folder;

    // Opens the export anew with a budget of its own, so one check never spends another's limit.
    // The single reference also has no rival for an entry; tests about competing references or a
    // shared budget call media() themselves.
    std::optional<QByteArray> loadFrom(const QString &exportPath, const QString &reference,
                                       MediaReadBudget::Limits limits = {})
    {
        MediaReadBudget budget(limits);
        const FlomoExport source = FlomoExport::open(exportPath);
        return source.media({reference}, budget)->load(reference);
    }
};

// An archive without a readable page says what kept the page from being read.
TEST_F(FlomoExportReaderTest, ArchivesWithoutAUsablePageSayWhy)
{
    const QByteArray page = readerPage.toUtf8();
    // Used twice below: as it is with a read limit too small for its page, and with 64 bytes put
    // in front. Those bytes shift everything away from the offsets the directory records, and the
    // walk from the first byte meets no header.
    const QByteArray withPage = ZipBuilder().entry({"index.html", page}).bytes();
    // The name can stay empty because the builder writes storedName instead whenever that is set.
    // The first byte, 0xB5, cannot begin a UTF-8 sequence, so the name is certain to fail as
    // UTF-8.
    ZipEntryLayout gbkName{"", page};
    gbkName.storedName = QByteArray("\xb5\xbc\xb3\xf6.html"); // "导出" in GBK
    // Encrypted data reads as garbage: here, a checksum that fails.
    ZipEntryLayout encrypted{"index.html", page, true, false, 0xDEADBEEF};
    // Flag bit 0 marks the entry as encrypted. The checksum is wrong as well, so the expected
    // message also fixes the order of the checks: encryption is reported before damage.
    encrypted.extraFlags = 0x0001;
    ZipEntryLayout bzip2{"index.html", page, false};
    // The data are plain stored bytes; the recorded method alone says bzip2, which is 12 in the
    // ZIP format. The refusal must therefore come from the header, not from a failed unpacking.
    bzip2.recordedMethod = 12;
    // One byte less than the page, so the page misses the limit by the smallest possible amount.
    const MediaReadBudget::Limits smallFiles{qint64(page.size() - 1)};
    const struct {
        const char *name;
        QByteArray archive;
        QString message;
        MediaReadBudget::Limits limits{};
    } cases[] = {
        {"4 bytes", QByteArray("PK\x03\x04", 4), QStringLiteral("ZIP 文件过小")},
        {"no page entry", ZipBuilder().entry({"a.png", FlomoExportFixture::pngBytes('a')}).bytes(),
         QStringLiteral("ZIP 中没有找到 HTML 文件")},
        // Without a whole directory the local headers are walked from the first byte.
        {"a header cut short", QByteArray("PK\x03\x04\x00", 5), QStringLiteral("ZIP 中没有找到 HTML 文件")},
        {"64 bytes in front", QByteArray(64, 'j') + withPage, QStringLiteral("ZIP 中没有找到 HTML 文件")},
        {"a page whose checksum fails", ZipBuilder().entry({"index.html", page, true, false, 0xDEADBEEF}).bytes(),
         QStringLiteral("ZIP 中的 HTML 文件已损坏，无法读取")},
        {"a page that is not UTF-8", ZipBuilder().entry({"index.html", QByteArray("\xff\xfe bad", 6), false}).bytes(),
         QStringLiteral("ZIP 中的 HTML 文件不是 UTF-8 编码，无法读取")},
        {"a page named in GBK", ZipBuilder().entry(gbkName).bytes(),
         QStringLiteral("ZIP 中的文件名不是 UTF-8 编码，无法读取其中的 HTML 文件")},
        {"an encrypted page", ZipBuilder().entry(encrypted).bytes(), QStringLiteral("ZIP 中的 HTML 文件已加密，无法读取")},
        {"a page in bzip2", ZipBuilder().entry(bzip2).bytes(),
         QStringLiteral("ZIP 中的 HTML 文件使用了不支持的压缩方式，无法读取")},
        {"a page over the read limit", withPage,
         QStringLiteral("ZIP 中的 HTML 文件超过 %1 字节，无法导入").arg(page.size() - 1), smallFiles},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(QStringLiteral("e.zip"), c.archive);
        const std::optional<FlomoImportError> error = StorageTestKit::caught<FlomoImportError>(
            [&] { FlomoExport::open(folder.filePath("e.zip"), c.limits); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message(), c.message);
    }
    // Whole megabytes are shown as such: 256 << 20 is 268,435,456 bytes and reads "256 MB", while
    // the small limit in the table above is given in bytes.
    EXPECT_EQ(FlomoImportError::pageTooLarge(qint64(256) << 20).message(),
              QStringLiteral("ZIP 中的 HTML 文件超过 256 MB，无法导入"));

    // A page that cannot be read gives way to a later one that can.
    const QString path = ZipBuilder()
                             .entry({"broken.html", page, true, false, 0xDEADBEEF})
                             .entry({"index.html", page})
                             .writeTo(folder, "second.zip");
    EXPECT_EQ(FlomoExport::open(path).page(), readerPage);
}

// A named pipe chosen as an export is refused at once: opening it for reading would wait for
// a writer that may never come.
TEST_F(FlomoExportReaderTest, APipeChosenAsAnExportIsRefusedWithoutWaiting)
{
    for (const QString &name : {QStringLiteral("export.zip"), QStringLiteral("index.html")}) {
        SCOPED_TRACE(name.toStdString());
        // Nothing ever writes to this pipe, so if the refusal were lost the test would hang rather
        // than fail. Both names are tried because an archive and a bare page are different kinds
        // of export.
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(name)).constData(), 0600), 0);
        const std::optional<FileError> error =
            StorageTestKit::caught<FileError>([&] { FlomoExport::open(folder.filePath(name)); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), FileError::Kind::notRegularFile);
    }
}

TEST_F(FlomoExportReaderTest, ThePageIsTheFirstHtmlEntryInArchiveOrder)
{
    // The directory entry and the picture come first and must be passed over. INDEX.HTM then wins
    // over second.html, which shows that the extension may be .htm and in capitals, and that order
    // decides, not the name.
    const QString path = ZipBuilder()
                             .entry({"export/", {}, false})
                             .entry({"export/a.png", FlomoExportFixture::pngBytes('a')})
                             .entry({"export/INDEX.HTM", QByteArray("first"), false})
                             .entry({"export/second.html", QByteArray("second")})
                             .writeTo(folder, "p.zip");
    EXPECT_EQ(FlomoExport::open(path).page(), QStringLiteral("first"));
}

// Streaming tools write sizes and checksum after the data; the directory holds them too.
TEST_F(FlomoExportReaderTest, StreamedEntriesTakeTheirSizesFromTheCentralDirectory)
{
    const QByteArray picture = FlomoExportFixture::pngBytes('s');
    // Deflated data mark their own end, but stored data do not: with zero sizes in the local
    // header, a stored entry can be measured only by the directory. Hence both forms.
    for (const bool deflated : {true, false}) {
        SCOPED_TRACE(deflated ? "deflated" : "stored");
        const QString path = ZipBuilder()
                                 .entry({"index.html", readerPage.toUtf8(), deflated, true})
                                 .entry({"a.png", picture, deflated, true})
                                 .writeTo(folder, "s.zip");
        EXPECT_EQ(FlomoExport::open(path).page(), readerPage);
        EXPECT_EQ(loadFrom(path, "a.png"), picture);
    }
}

// The form Python's force_zip64 and many zip tools write for large files, with the sizes in
// the ZIP64 field (here the picture is the last entry), and an export past 4 GiB whose page
// and picture lie behind a video: the 4.5 GiB are a hole of the file, and only the
// directory and the two entries are read.
TEST_F(FlomoExportReaderTest, ArchivesInZip64FormAndPastFourGigabytesAreRead)
{
    const QByteArray page = readerPage.toUtf8();
    const QByteArray picture = FlomoExportFixture::pngBytes('z') + QByteArray(3000, 'z');
    // The hole is 9 << 29 = 4,831,838,208 bytes, beyond the 4,294,967,295 that a 32-bit offset can
    // hold, so the entries after it need ZIP64 offsets. The first case has the ZIP64 form at an
    // ordinary size.
    const struct {
        const char *name;
        ZipFixture archive;
    } cases[] = {
        {"ZIP64 form", ZipFixture().zip64().deflated("export/index.html", page).deflated("export/file/a.png", picture)},
        {"past 4 GiB",
         ZipFixture().file("export/file/first.png", "first").hole(qint64(9) << 29).deflated("export/index.html", page).file(
             "export/file/a.png", picture)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.archive.writeTo(folder.filePath("z.zip"));
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(folder.filePath("z.zip")).constData(), &status), 0);
        // st_blocks counts units of 512 bytes actually allocated. A sparse file stays far below 64
        // MB; more means the hole was really written, and the test is skipped rather than reading
        // gigabytes.
        if (qint64(status.st_blocks) * 512 > (qint64(64) << 20))
            GTEST_SKIP() << "this file system keeps no holes in files";
        EXPECT_EQ(FlomoExport::open(folder.filePath("z.zip")).page(), readerPage);
        EXPECT_EQ(loadFrom(folder.filePath("z.zip"), "file/a.png"), picture);
    }
}

// An export whose directory is missing or damaged, as a download cut short leaves it, is
// read by walking its local headers from the first byte: what is whole up to the first
// place without a header is found, an entry whose data the file does not hold is passed
// over, and the walk stops after its bound of headers.
TEST_F(FlomoExportReaderTest, WithoutAWholeDirectoryTheLocalHeadersAreWalked)
{
    const QByteArray page = readerPage.toUtf8();
    const QByteArray a = FlomoExportFixture::pngBytes('a') + QByteArray(2000, 'a');
    // Stored, not deflated, in the archive below: its 2,040 bytes lie in full before the
    // directory, so cutting 100 bytes damages this entry alone. Deflated, the repeated letters
    // would shrink so far that the cut could reach a.png.
    const QByteArray b = FlomoExportFixture::pngBytes('b') + QByteArray(2000, 'b');
    ZipBuilder whole = ZipBuilder().entry({"export/index.html", page}).entry({"export/file/a.png", a}).entry(
        {"export/file/b.png", b, false});
    // Taken before the table of cases is built, because withoutCentralDirectory() changes the
    // builder itself and would leave no directory in these bytes.
    const QByteArray wholeBytes = whole.bytes();
    const qsizetype directoryStart = wholeBytes.indexOf(QByteArray("PK\x01\x02", 4));
    QByteArray garbled = wholeBytes;
    // Spoils the third byte of the first directory record's signature. The end record still points
    // there, so the reader finds a directory but cannot use it and has to fall back to the walk.
    garbled[directoryStart + 2] = 'x';
    ZipBuilder streamedFirst;
    streamedFirst.entry({"export/file/s.png", a, true, true}).entry({"export/index.html", page});
    // The local header of this stored page gives size 0 and checksum 0, which is also the CRC-32
    // of no bytes. The walk therefore accepts an empty page, then meets page text where a header
    // should be and never reaches a.png.
    ZipBuilder storedStreamedPage;
    storedStreamedPage.entry({"export/index.html", page, false, true}).entry({"export/file/a.png", a});
    ZipBuilder pageBehindTheBound;
    ZipBuilder pageAtTheBound;
    // Adds maxWalkedHeaders - 1 fillers. The page added straight after them is the last header
    // within the bound; with more.txt in between it is the first one beyond it.
    for (int i = 1; i < ZipArchive::maxWalkedHeaders; ++i) {
        pageBehindTheBound.entry({QStringLiteral("%1.txt").arg(i), "x", false});
        pageAtTheBound.entry({QStringLiteral("%1.txt").arg(i), "x", false});
    }
    pageBehindTheBound.entry({"more.txt", "x", false}).entry({"index.html", page});
    pageAtTheBound.entry({"index.html", page});

    const struct {
        const char *what;
        QByteArray archive;
        // No value means that open() must fail for want of a page, which differs from QString(), a
        // page that is found but empty. For a and b no value means that the picture cannot be
        // loaded.
        std::optional<QString> page;
        std::optional<QByteArray> a{};
        std::optional<QByteArray> b{};
    } cases[] = {
        {"cut in the last entry's data", wholeBytes.left(directoryStart - 100), readerPage, a},
        {"cut before the directory", wholeBytes.left(directoryStart), readerPage, a, b},
        {"no directory written", whole.withoutCentralDirectory().bytes(), readerPage, a, b},
        {"a garbled directory", garbled, readerPage, a, b},
        // The header of a streamed entry holds no sizes: its data ends the walk.
        {"behind a deflated streamed entry", streamedFirst.withoutCentralDirectory().bytes(), std::nullopt},
        {"a stored streamed page", storedStreamedPage.withoutCentralDirectory().bytes(), QString()},
        {"the page as the last header walked", pageAtTheBound.withoutCentralDirectory().bytes(), readerPage},
        {"the page behind the last header walked", pageBehindTheBound.withoutCentralDirectory().bytes(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("cut.zip", c.archive);
        const QString path = folder.filePath("cut.zip");
        if (!c.page) {
            const std::optional<FlomoImportError> error =
                StorageTestKit::caught<FlomoImportError>([&] { FlomoExport::open(path); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->message(), FlomoImportError::noPageInZip().message());
            continue;
        }
        EXPECT_EQ(FlomoExport::open(path).page(), *c.page);
        EXPECT_EQ(loadFrom(path, "file/a.png"), c.a);
        EXPECT_EQ(loadFrom(path, "file/b.png"), c.b);
    }
}

// Entries whose records name the same bytes would unpack them once for each: the whole
// export is refused as it is opened, naming the entry.
TEST_F(FlomoExportReaderTest, AnArchiveWhoseEntriesShareTheirDataIsRefused)
{
    // open() alone must refuse this, before media are requested. The message names the second
    // picture, the entry found to overlap, and not the one whose data it shares.
    ZipFixture()
        .deflated("export/index.html", readerPage.toUtf8())
        .file("export/file/1.png", FlomoExportFixture::pngBytes('1'))
        .alias("export/file/2.png", 1)
        .writeTo(folder.filePath("shared.zip"));
    const std::optional<FlomoImportError> error =
        StorageTestKit::caught<FlomoImportError>([&] { FlomoExport::open(folder.filePath("shared.zip")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("ZIP 文件无法导入：压缩包已损坏：“export/file/2.png”的数据与另一个条目重叠"));
}

// Every reading of an export's media counts against the bound of what one export may
// unpack, a file read again included; past it an entry is refused unread and named.
TEST_F(FlomoExportReaderTest, MediaPastTheBoundOfWhatAnExportUnpacksAreRefused)
{
    // 3,000 bytes each, against a bound of 10,240.
    const QByteArray a = FlomoExportFixture::pngBytes('a') + QByteArray(2960, 'a');
    const QByteArray b = FlomoExportFixture::pngBytes('b') + QByteArray(2960, 'b');
    const QByteArray c = FlomoExportFixture::pngBytes('c') + QByteArray(2960, 'c');
    const QString path = ZipBuilder()
                             .entry({"index.html", readerPage.toUtf8()})
                             .entry({"a.png", a})
                             .entry({"b.png", b})
                             .entry({"c.png", c, false})
                             .writeTo(folder, "bound.zip");
    MediaReadBudget budget;
    // Built directly so that the bound can be set to 10,240 bytes. The budget keeps its defaults,
    // so the refusals below come from the bound and not from the budget.
    ZipMediaSource media(std::make_shared<const ZipArchive>(path), {"a.png", "b.png", "c.png"}, budget, 10 << 10);
    // The count goes 3,000 for a.png, 6,000 after the head of b.png, 9,000 after its load; another
    // 3,000 would make 12,000. The 8-byte head has to cost the whole entry: charged as 8 bytes,
    // the count would be 6,008 and the second load of a.png would still fit.
    EXPECT_EQ(media.load("a.png"), a);
    EXPECT_EQ(media.head("b.png", 8), b.first(8)) << "inflated in one piece, and counted";
    EXPECT_EQ(media.load("b.png"), b);
    EXPECT_EQ(media.load("a.png"), std::nullopt) << "a second reading counts as well";
    EXPECT_EQ(media.problem("a.png"), QStringLiteral("“a.png”未读取：从这个 ZIP 文件解压的媒体会超过 10 KB 的上限"));
    // c.png is stored, so nothing needs inflating, yet its bytes count against the bound all the
    // same.
    EXPECT_FALSE(media.stream("c.png", [](QByteArrayView) { return true; }));
    EXPECT_EQ(media.problem("c.png"), QStringLiteral("“c.png”未读取：从这个 ZIP 文件解压的媒体会超过 10 KB 的上限"));
}

// The count comes from the end record: the entries are not walked.
TEST_F(FlomoExportReaderTest, AnArchiveOfMoreEntriesThanAnExportHoldsIsRefused)
{
    // The archive holds one real entry and merely claims 100,001. That exceeds the 65,535 of the
    // plain end record's 16-bit field, so the count has to be read in ZIP64 form. The message
    // below spells out both numbers and must follow any change of maxEntries.
    ZipFixture().file("index.html", readerPage.toUtf8()).claimingEntries(ZipArchive::maxEntries + 1).writeTo(
        folder.filePath("many.zip"));
    const std::optional<FlomoImportError> error =
        StorageTestKit::caught<FlomoImportError>([&] { FlomoExport::open(folder.filePath("many.zip")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("ZIP 文件无法导入：压缩包有 100001 个条目，超过了 100000 个的上限"));
}

// Checks the reader against an archive from a real tool instead of the builder's idea of one. It
// needs the zip and cat programs on the machine that runs it.
TEST_F(FlomoExportReaderTest, AnArchiveStreamedByZipImports)
{
    const QByteArray picture = FlomoExportFixture::pngBytes('z') + QByteArray(5000, 'x');
    folder.write("index.html", readerPage.toUtf8());
    folder.write("a.png", picture);
    const QString path = FlomoExportFixture::streamedZip(folder, "s.zip", {"index.html", "a.png"});
    // Byte 6 of a local header, after the 4-byte signature and 2-byte version, is the low byte of
    // the flags, and bit 3 announces sizes after the data. Without this check the test could pass
    // on an archive that was not streamed.
    EXPECT_EQ(folder.read("s.zip").mid(6, 1).at(0) & 0x08, 0x08) << "zip wrote sizes after the data";
    EXPECT_EQ(FlomoExport::open(path).page(), readerPage);
    EXPECT_EQ(loadFrom(path, "a.png"), picture);
}

TEST_F(FlomoExportReaderTest, DamagedEntriesAreNotReadAndSayWhatIsWrong)
{
    const QByteArray picture = FlomoExportFixture::pngBytes('d') + QByteArray(3000, 'y');
    struct DamageCase {
        const char *name;
        ZipEntryLayout layout;
        QString problem;
    };
    // The picture has 3,040 bytes, and the two size cases declare 3,039 and 3,041: off by one
    // either way must be noticed. The short stream loses its last 4 compressed bytes, so inflating
    // never reaches the end mark.
    const QList<DamageCase> cases{
        {"wrong checksum", {"file/a.png", picture, true, false, 0x12345678}, "“file/a.png”的校验和不符"},
        {"inflated longer than declared",
         {"file/a.png", picture, true, false, {}, quint32(picture.size() - 1)},
         "“file/a.png”解压后比它记录的大小更大"},
        {"inflated shorter than declared",
         {"file/a.png", picture, true, false, {}, quint32(picture.size() + 1)},
         "“file/a.png”解压后比它记录的大小更小"},
        {"stream cut short", {"file/a.png", picture, true, false, {}, {}, 4}, "“file/a.png”的数据已损坏"},
        {"stored with wrong checksum", {"file/a.png", picture, false, false, 0x12345678}, "“file/a.png”的校验和不符"},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            ZipBuilder().entry({"index.html", readerPage.toUtf8()}).entry(c.layout).writeTo(folder, "d.zip");
        // The default limits let load() take the file whole. The second set allows 1 byte per file
        // and pieces of 100, so the same damage is met by isWhole() across some 31 pieces. Both
        // ways must report the same problem.
        for (const MediaReadBudget::Limits &limits : {MediaReadBudget::Limits{}, MediaReadBudget::Limits{1, qint64(4) << 30, 100}}) {
            MediaReadBudget budget(limits);
            const FlomoExport source = FlomoExport::open(path);
            const std::unique_ptr<FlomoMediaSource> media = source.media({"file/a.png"}, budget);
            EXPECT_EQ(media->problem("file/a.png"), std::nullopt) << "not known before it is read";
            if (limits.perFile > 1)
                EXPECT_EQ(media->load("file/a.png"), std::nullopt);
            else
                EXPECT_FALSE(media->isWhole("file/a.png")) << "read in pieces";
            EXPECT_EQ(media->problem("file/a.png"), c.problem);
        }
    }
}

// Pictures, recordings and videos are compressed already: an entry declaring a hundred
// times its compressed size and more than a megabyte is none of them, and is refused
// unread. Small or stored entries and ordinary media pass.
TEST_F(FlomoExportReaderTest, MediaOutOfAllProportionToTheirCompressedSizeAreRefused)
{
    // Zeros deflate at roughly a thousand to one, far beyond the allowed hundred. The smaller
    // block is exactly 1,048,576 bytes, not more than a megabyte, so it passes although it shrinks
    // just as well.
    const QByteArray zeros(3 << 20, '\0');
    const QByteArray smallZeros(1 << 20, '\0');
    QByteArray noise = FlomoExportFixture::pngBytes('n');
    // A fixed seed keeps the bytes the same in each run. At just over 2 MB this picture is past
    // the size threshold, so it passes solely because noise hardly compresses.
    QRandomGenerator generator(3);
    for (int i = 0; i < (2 << 20); ++i)
        noise.append(char(generator.generate() & 0xFF));
    const QString archive = folder.filePath("bomb.zip");
    ZipFixture()
        .deflated("index.html", readerPage.toUtf8())
        .deflated("file/bomb.png", zeros)
        .file("file/stored.png", zeros)
        .deflated("file/small.png", smallZeros)
        .deflated("file/photo.png", noise)
        .writeTo(archive);
    const QStringList references{"file/bomb.png", "file/stored.png", "file/small.png", "file/photo.png"};
    MediaReadBudget budget;
    const FlomoExport source = FlomoExport::open(archive);
    const std::unique_ptr<FlomoMediaSource> media = source.media(references, budget);
    EXPECT_EQ(media->load("file/bomb.png"), std::nullopt);
    EXPECT_EQ(media->size("file/bomb.png"), std::nullopt) << "not copied in pieces either";
    const std::optional<QString> problem = media->problem("file/bomb.png");
    ASSERT_TRUE(problem);
    // The factor between these two parts is left unchecked, because it depends on how well the
    // compressor did.
    EXPECT_TRUE(problem->startsWith("“file/bomb.png”解压后有 3 MB，是压缩后大小的 ")) << problem->toStdString();
    EXPECT_TRUE(problem->endsWith(" 倍，不像图片、录音或视频")) << problem->toStdString();
    EXPECT_EQ(media->load("file/stored.png"), zeros);
    EXPECT_EQ(media->load("file/small.png"), smallZeros);
    EXPECT_EQ(media->load("file/photo.png"), noise);
}

// A file of any size is handed out in pieces no larger than the budget's piece: what one
// file holds in memory stays bounded whatever its size.
TEST_F(FlomoExportReaderTest, FilesStreamWholeInPiecesNoLargerThanThePieceSize)
{
    QByteArray video = FlomoExportFixture::pngBytes('v');
    QRandomGenerator noise(7);
    for (int i = 0; i < 5000; ++i)
        video.append(char(noise.generate() & 0xFF)); // incompressible: deflate keeps its size
    // At most 100 bytes per file, 4 GB per run and 256 per piece. The video has 5,040 bytes, so
    // load() must refuse it, while stream() needs at least 20 pieces to deliver it.
    const MediaReadBudget::Limits limits{100, qint64(4) << 30, 256};
    folder.write("export/index.html", readerPage.toUtf8());
    folder.write("export/file/v.mp4", video);
    const struct {
        const char *name;
        QString path;
    } exports[] = {
        {"stored", ZipBuilder().entry({"index.html", readerPage.toUtf8()}).entry({"file/v.mp4", video, false}).writeTo(folder, "s.zip")},
        {"deflated", ZipBuilder().entry({"index.html", readerPage.toUtf8()}).entry({"file/v.mp4", video}).writeTo(folder, "d.zip")},
        {"beside the page", folder.filePath("export/index.html")},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.name);
        MediaReadBudget budget(limits);
        const FlomoExport source = FlomoExport::open(e.path);
        const std::unique_ptr<FlomoMediaSource> media = source.media({"file/v.mp4"}, budget);
        EXPECT_EQ(media->load("file/v.mp4"), std::nullopt) << "over the file limit";
        // size() still answers after load() has refused: being over the file limit rules out
        // reading the file whole, not copying it in pieces.
        EXPECT_EQ(media->size("file/v.mp4"), video.size());
        QByteArray streamed;
        qsizetype largestPiece = 0;
        EXPECT_TRUE(media->stream("file/v.mp4", [&](QByteArrayView piece) {
            largestPiece = std::max(largestPiece, piece.size());
            streamed.append(piece);
            return true;
        }));
        EXPECT_EQ(streamed, video);
        EXPECT_LE(largestPiece, limits.piece);
        EXPECT_EQ(media->head("file/v.mp4", 12), video.first(12));
        EXPECT_FALSE(media->stream("file/gone.mp4", [](QByteArrayView) { return true; }));
    }
}

TEST_F(FlomoExportReaderTest, AReferenceClaimsAWholeNameOrAPartAfterASlashAndTheLongestWins)
{
    const QString path = ZipBuilder()
                             .entry({"index.html", readerPage.toUtf8()})
                             .entry({"file/ba.png", FlomoExportFixture::pngBytes('b')})
                             .entry({"x/file/a.png", FlomoExportFixture::pngBytes('1')})
                             .entry({"file/a%20b.png?x=1", FlomoExportFixture::pngBytes('q')})
                             .writeTo(folder, "m.zip");
    MediaReadBudget budget;
    const FlomoExport source = FlomoExport::open(path);
    // "a.png" and "file/a.png" both fit the end of x/file/a.png, and the longer reference takes
    // it. The end of file/ba.png is also "a.png", but a letter stands before it and not a slash.
    // The last reference shows that entry names are not percent-decoded to find a match.
    const QStringList references{"a.png", "file/a.png", "ba.png", "file/a%20b.png?x=1", "file/a b.png"};
    const std::unique_ptr<FlomoMediaSource> media = source.media(references, budget);
    EXPECT_EQ(media->load("a.png"), std::nullopt) << "file/ba.png is not a.png, x/file/a.png went to the longer one";
    EXPECT_EQ(media->load("file/a.png"), FlomoExportFixture::pngBytes('1'));
    EXPECT_EQ(media->load("ba.png"), FlomoExportFixture::pngBytes('b'));
    EXPECT_EQ(media->load("file/a%20b.png?x=1"), FlomoExportFixture::pngBytes('q')) << "matched as written";
    EXPECT_EQ(media->load("file/a b.png"), std::nullopt);
}

// The page names media from the export's root ("/file/a.png") while the archive holds them
// in the export's folder ("export/file/a.png").
TEST_F(FlomoExportReaderTest, AReferenceWithALeadingSlashClaimsItsEntry)
{
    const QString path = ZipBuilder()
                             .entry({"export/index.html", readerPage.toUtf8()})
                             .entry({"export/file/a.png", FlomoExportFixture::pngBytes('a')})
                             .entry({"file/b.png", FlomoExportFixture::pngBytes('b')})
                             .entry({"export/xfile/c.png", FlomoExportFixture::pngBytes('c')})
                             .writeTo(folder, "slash.zip");
    MediaReadBudget budget;
    const FlomoExport source = FlomoExport::open(path);
    // Leading slashes are passed over for matching, but each medium is still requested under the
    // reference exactly as the page wrote it.
    const QStringList references{"/file/a.png", "//file/b.png", "/file/c.png"};
    const std::unique_ptr<FlomoMediaSource> media = source.media(references, budget);
    EXPECT_EQ(media->load("/file/a.png"), FlomoExportFixture::pngBytes('a'));
    EXPECT_EQ(media->load("//file/b.png"), FlomoExportFixture::pngBytes('b')) << "a whole name after the slashes";
    EXPECT_EQ(media->load("/file/c.png"), std::nullopt) << "xfile/c.png is another folder";
}

// Another program may rewrite the chosen file while it is previewed or imported: reading
// on gives a clear import error, never a signal for reading past the file's new end.
TEST_F(FlomoExportReaderTest, AnArchiveCutOrRewrittenWhileReadGivesAnImportError)
{
    const QByteArray picture = FlomoExportFixture::pngBytes('p') + QByteArray(256 * 1024, 'x');
    const struct {
        const char *name;
        // Returns void because ASSERT_TRUE needs that. A failed assertion leaves just this
        // function, not the test around it.
        std::function<void(QFile &)> change;
    } changes[] = {
        {"cut short", [](QFile &file) { ASSERT_TRUE(file.resize(file.size() / 2)); }},
        {"rewritten in place",
         [](QFile &file) {
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             const qint64 size = file.size();
             file.write(QByteArray(size, 'z'));
             file.close();
             // Opened again because setFileTime() needs an open file, and after the first close()
             // because a later flush of the written bytes would set the time anew. The size stays
             // the same here, so the time, moved a minute ahead, is what reliably shows the change
             // even where clocks are coarse.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
             file.close();
         }},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        for (const bool deflated : {false, true}) {
            const QString path = ZipBuilder()
                                     .entry({"index.html", readerPage.toUtf8()})
                                     .entry({"a.png", picture, deflated})
                                     .writeTo(folder, "changing.zip");
            MediaReadBudget budget;
            const FlomoExport source = FlomoExport::open(path);
            // The export is opened and its media matched before the file changes, so load() works
            // from facts about the old contents. It must throw for the whole archive, not return
            // empty as for one damaged entry.
            const std::unique_ptr<FlomoMediaSource> media = source.media({"a.png"}, budget);
            QFile file(path);
            change.change(file);
            const std::optional<FlomoImportError> error =
                StorageTestKit::caught<FlomoImportError>([&] { media->load("a.png"); });
            ASSERT_TRUE(error) << deflated;
            EXPECT_EQ(error->message(), FlomoImportError::archiveChanged().message());
        }
    }
}

// What the budget refuses is not read whole (the import copies it in pieces instead).
TEST_F(FlomoExportReaderTest, ReadLimitsKeepLargeEntriesAndTheRestOfARunOutOfMemoryAndLogOnce)
{
    const QByteArray small = FlomoExportFixture::pngBytes('s');
    const QByteArray large = FlomoExportFixture::pngBytes('l') + QByteArray(200, 'l');
    ZipEntryLayout lyingHeader{"huge.png", small};
    // The real content is 40 bytes, but the header declares 4,026,531,840. The refusal has to rest
    // on the declared size, before memory is set aside for it.
    lyingHeader.recordedSize = 0xF0000000u; // claims almost 4 GiB
    const QString path = ZipBuilder()
                             .entry({"index.html", readerPage.toUtf8()})
                             .entry({"large.png", large})
                             .entry(lyingHeader)
                             .entry({"1.png", small})
                             .entry({"2.png", small})
                             .entry({"3.png", small})
                             .writeTo(folder, "c.zip");
    LogCapture log;
    // 100 bytes per file and 80 per run, with small pictures of 40 bytes. large.png has 240 and is
    // over the file limit; 1.png and 2.png use up the 80, so 3.png no longer fits, nor does 1.png
    // a second time.
    MediaReadBudget budget(MediaReadBudget::Limits{100, 2 * small.size()});
    const FlomoExport source = FlomoExport::open(path);
    const std::unique_ptr<FlomoMediaSource> media =
        source.media({"large.png", "huge.png", "1.png", "2.png", "3.png"}, budget);
    EXPECT_EQ(media->load("large.png"), std::nullopt);
    EXPECT_EQ(media->load("huge.png"), std::nullopt);
    EXPECT_EQ(media->load("1.png"), small);
    EXPECT_EQ(media->load("2.png"), small);
    EXPECT_EQ(media->load("3.png"), std::nullopt) << "the run's limit is spent";
    EXPECT_EQ(media->load("1.png"), std::nullopt) << "and stays spent";
    // Four of the six loads come back empty, yet two lines are expected: refusals are not logged
    // one by one.
    EXPECT_EQ(log.lines(QtInfoMsg).size(), 2) << log.lines().join('\n').toStdString();
}

TEST_F(FlomoExportReaderTest, PageMediaAreReadOnlyFromInsideThePageFolder)
{
    // A second folder, outside the export, for the links to point to. These targets and
    // outside.txt really exist, so an empty result means that the reference was refused, not that
    // the file was missing.
    TempRoot home;
    home.write("secret.txt", QByteArray("secret"));
    folder.write("export/index.html", readerPage.toUtf8());
    folder.write("export/file/a b.png", FlomoExportFixture::pngBytes('a'));
    folder.write("export/file/plain.png", FlomoExportFixture::pngBytes('p'));
    folder.write("outside.txt", QByteArray("outside"));
    ASSERT_TRUE(QFile::link(home.filePath("secret.txt"), folder.filePath("export/file/link.png")));
    ASSERT_TRUE(QFile::link(home.path(), folder.filePath("export/linked")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("export/file/pipe.png")).constData(), 0600), 0);
    const QString page = folder.filePath("export/index.html");

    struct ReferenceCase {
        QString reference;
        std::optional<QByteArray> bytes;
    };
    // Unlike archive entries, files beside the page are found after percent-decoding and without
    // the query, so "a%20b.png?x=1" reads "a b.png". Segments of "." or nothing are refused even
    // where the path would stay inside the folder. Links are refused both as the file itself and
    // as a folder on the way, and neither a pipe nor a folder counts as a file.
    const QList<ReferenceCase> cases{
        {"file/plain.png", FlomoExportFixture::pngBytes('p')},
        {"/file/plain.png", FlomoExportFixture::pngBytes('p')},
        {"file/a%20b.png?x=1", FlomoExportFixture::pngBytes('a')},
        {"../outside.txt", std::nullopt},
        {"file/../../outside.txt", std::nullopt},
        {"file/./plain.png", std::nullopt},
        {"file//plain.png", std::nullopt},
        {"file/link.png", std::nullopt},
        {"linked/secret.txt", std::nullopt},
        {"file/pipe.png", std::nullopt},
        {"file", std::nullopt},
        {"file:///" + folder.filePath("outside.txt"), std::nullopt},
        {"https://example.org/file/plain.png", std::nullopt},
    };
    for (const ReferenceCase &c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        EXPECT_EQ(loadFrom(page, c.reference), c.bytes);
    }
}

} // namespace
