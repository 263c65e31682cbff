/*
 * Takes a package through UpdateInstaller::prepare() and the helpers around it: finding the
 * archive, checking its digest, judging its directory, unpacking into a staging folder and
 * checking the identity of the application inside. Packages come either from UpdateTestKit, which
 * makes a good one, or from zip and ZipFixture, which make bad ones whose digest is then taken so
 * that the later checks are reached. Failures are compared by their full message or its start,
 * because the message shows which step refused. After a refusal the tests also look for staging
 * folders, since a failed run must leave none of its own.
 */
#include "updater/UpdatePackage.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "support/TempRoot.h"
#include "support/UnmountedRoot.h"
#include "support/ZipFixture.h"
#include "updater/BundleIdentity.h"
#include "updater/UpdateArchive.h"
#include "updater/UpdateFailure.h"
#include "updater/UpdateTestKit.h"
#include "updater/UpdateToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

namespace {

// Gives the message of an UpdateInstaller::Failure as it stands and marks other exceptions with
// "other: ", so a test can tell a refusal from an unexpected error.
QString UpdatePackageTestFailure(const std::function<void()> &call)
{
    try {
        call();
    } catch (const UpdateInstaller::Failure &failure) {
        return failure.message();
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
    return QStringLiteral("no failure");
}

// The manifest of 4.3.1 (12) for the package at `archive`, with its digest.
UpdateManifest UpdatePackageTestManifestOf(const QString &archive)
{
    UpdateManifest manifest = UpdateTestKit::manifest(QStringLiteral("4.3.1"), 12);
    // Taken from the archive as it lies on disk, so even a broken one passes the digest check and
    // the refusal must come from a later step.
    manifest.sha256 = UpdateInstaller::digest(archive);
    return manifest;
}

QStringList UpdatePackageTestStagingFolders(const QString &updates)
{
    // The names begin with a dot, so without QDir::Hidden the list would stay empty and the checks
    // for leftovers would prove nothing.
    return QDir(updates).entryList({QStringLiteral(".staging-*")}, QDir::Dirs | QDir::Hidden);
}

} // namespace

TEST(UpdatePackageTest, ArchiveNamesAndWhatStandsAtThem)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    root.write(QStringLiteral(".updates/Zavelo.app.zip"), QByteArrayLiteral("zip"));
    root.write(QStringLiteral(".updates/other.zip"), QByteArrayLiteral("zip"));
    // The FIFO and the two links exist under well-formed names, so they can only be refused for
    // what they are. linked.zip even leads to a regular file in the same folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(updates + QStringLiteral("/fifo.zip")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), updates + QStringLiteral("/zero.zip")));
    ASSERT_TRUE(QFile::link(updates + QStringLiteral("/other.zip"), updates + QStringLiteral("/linked.zip")));

    const QString invalid = QStringLiteral("更新包路径无效，请重新制作更新包");
    // An absent name means the default Zavelo.app.zip. OTHER.ZIP gets the message for an invalid
    // name while missing.zip gets the one for a missing package, so the form of a name is judged
    // before its presence.
    const struct {
        std::optional<QString> name;
        QString expected;
    } cases[] = {
        {std::nullopt, updates + QStringLiteral("/Zavelo.app.zip")},
        {QStringLiteral("other.zip"), updates + QStringLiteral("/other.zip")},
        {QStringLiteral(""), invalid},
        {QStringLiteral("sub/other.zip"), invalid},
        {QStringLiteral("OTHER.ZIP"), invalid},
        {QStringLiteral("a\\b.zip"), invalid},
        {QStringLiteral("fifo.zip"), invalid},
        {QStringLiteral("zero.zip"), invalid},
        {QStringLiteral("linked.zip"), invalid},
        {QStringLiteral("missing.zip"), QStringLiteral("更新包缺失，请重新制作更新包后再检查")},
    };
    for (const auto &c : cases) {
        UpdateManifest manifest = UpdateTestKit::manifest(QStringLiteral("1"), 2);
        manifest.archiveName = c.name;
        QString result;
        try {
            result = UpdateInstaller::archivePath(manifest, updates);
        } catch (const UpdateInstaller::Failure &failure) {
            result = failure.message();
        }
        EXPECT_EQ(result, c.expected) << c.name.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

TEST(UpdatePackageTest, DigestsAreCheckedBeforeAnythingIsUnpacked)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    const UpdateManifest good = UpdateTestKit::publishPackage(root.filePath(QStringLiteral("work")), updates,
                                                              QStringLiteral("4.3.1"), 12);
    const QString missing = QStringLiteral("此更新包缺少完整性校验，请使用新版打包脚本重新制作");
    // A digest of 63 or 65 characters, or one with a "g" in it, is reported like no digest at all.
    // Only 64 hex digits are compared with the archive, and a mismatch has a message of its own.
    // The upper-case form of the right digest is accepted, so letter case does not count.
    const struct {
        std::optional<QString> sha;
        QString expected;
    } cases[] = {
        {std::nullopt, missing},
        {good.sha256->left(63), missing},
        {*good.sha256 + QLatin1Char('0'), missing},
        {good.sha256->left(63) + QLatin1Char('g'), missing},
        {QString(64, QLatin1Char('0')), QStringLiteral("更新包校验失败，文件可能不完整，请重新制作更新包")},
        {good.sha256->toUpper(), QStringLiteral("no failure")},
    };
    for (const auto &c : cases) {
        UpdateManifest manifest = good;
        manifest.sha256 = c.sha;
        QString staging;
        // When prepare() throws, the assignment never happens and staging stays empty, so the
        // block below runs for the accepted digest alone.
        EXPECT_EQ(UpdatePackageTestFailure([&] { staging = UpdateInstaller::prepare(manifest, updates); }), c.expected);
        if (!staging.isEmpty()) {
            EXPECT_TRUE(QFileInfo(UpdateInstaller::stagedApp(staging) + QStringLiteral("/bin/Zavelo")).isExecutable());
            EXPECT_TRUE(QFileInfo::exists(staging + QStringLiteral("/archive.zip")));
            // After a success the staging folder is left to the caller. It is removed here so that
            // the check below holds for this case too.
            QDir(staging).removeRecursively();
        }
        EXPECT_TRUE(UpdatePackageTestStagingFolders(updates).isEmpty());
    }
    // A manifest whose archive is missing reports that first, even without a digest.
    UpdateManifest neither = good;
    neither.sha256.reset();
    neither.archiveName = QStringLiteral("gone.zip");
    EXPECT_EQ(UpdatePackageTestFailure([&] { UpdateInstaller::prepare(neither, updates); }),
              QStringLiteral("更新包缺失，请重新制作更新包后再检查"));
}

TEST(UpdatePackageTest, UnsafeArchivesAreRefusedBeforeUnpacking)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    const QString work = root.filePath(QStringLiteral("work"));
    UpdateTestKit::makeBundle(work + QStringLiteral("/Zavelo.app"), QStringLiteral("4.3.1"), 12);
    BundleSeal::seal(work + QStringLiteral("/Zavelo.app"), UpdateTestKit::privateKey());
    // Added to the finished bundle, so that zip finds a link to store. Its target need not exist,
    // because -y stores the link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/home/someone/evil.so"), work + QStringLiteral("/Zavelo.app/lib/libevil.so")));
    FileKit::makePath(updates);

    // The null QString in each argument list marks the place of the archive path, which is filled
    // in before zip runs. Without -y, zip would follow the link instead of storing an entry for
    // it.
    const struct {
        const char *label;
        QStringList zipArguments; // run in `work`
        QString expectedStart;
    } cases[] = {
        {"a link entry", {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"), QString(), QStringLiteral("Zavelo.app")},
         QStringLiteral("更新包解压失败，当前应用保持不变\n包含链接")},
        {"a parent-folder entry", {QStringLiteral("-q"), QString(), QStringLiteral("../outside.txt")},
         QStringLiteral("更新包解压失败，当前应用保持不变\n不安全的条目")},
    };
    // Lies beside the work folder, so "../outside.txt" names a real file when zip runs inside
    // work.
    root.write(QStringLiteral("outside.txt"), QByteArrayLiteral("x"));
    for (const auto &c : cases) {
        const QString archive = updates + QStringLiteral("/Zavelo.app.zip");
        // zip adds to an archive that already exists, so without this the link entry of the first
        // case would still be in the second archive and could be what gets refused.
        QFile::remove(archive);
        QStringList arguments = c.zipArguments;
        arguments.replace(arguments.indexOf(QString()), archive);
        QProcess zip;
        zip.setWorkingDirectory(work);
        zip.start(QStringLiteral("/usr/bin/zip"), arguments);
        ASSERT_TRUE(zip.waitForFinished(-1));
        const UpdateManifest manifest = UpdatePackageTestManifestOf(archive);
        const QString message = UpdatePackageTestFailure([&] { UpdateInstaller::prepare(manifest, updates); });
        // Only the start is compared; what follows it depends on the entry and goes into the
        // failure text.
        EXPECT_TRUE(message.startsWith(c.expectedStart)) << c.label << ": " << message.toStdString();
        EXPECT_TRUE(UpdatePackageTestStagingFolders(updates).isEmpty()) << c.label;
    }
    // Unpacked from a staging folder directly under .updates, "../outside.txt" would have landed
    // here.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral(".updates/outside.txt"))));
}

// The integrity test and the listings take an entry's size from its header: only the
// unpacking can tell that it lies, and stops there instead of filling the disk.
TEST(UpdatePackageTest, AnEntryLargerThanItDeclaresIsStoppedWhereItLies)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    FileKit::makePath(updates);
    const QString archive = updates + QStringLiteral("/Zavelo.app.zip");
    // The entry really holds 4 << 20 = 4194304 zero bytes but declares 1000, so unpacking must
    // stop once the output passes the declared size.
    ZipFixture()
        .folder(QStringLiteral("Zavelo.app"))
        .deflated(QStringLiteral("Zavelo.app/bin/Zavelo"), QByteArray(4 << 20, '\0'), 1000)
        .writeTo(archive);
    const UpdateManifest manifest = UpdatePackageTestManifestOf(archive);
    EXPECT_EQ(UpdatePackageTestFailure([&] { UpdateInstaller::prepare(manifest, updates); }),
              QStringLiteral("更新包解压失败，当前应用保持不变\n“Zavelo.app/bin/Zavelo”解压后比它记录的大小更大"));
    EXPECT_TRUE(UpdatePackageTestStagingFolders(updates).isEmpty());
}

// What zip writes with "-fz", as tools do for large files: every size in the ZIP64 field.
TEST(UpdatePackageTest, APackageInZip64FormIsUnpacked)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    const UpdateManifest manifest = UpdateTestKit::publishPackage(root.filePath(QStringLiteral("work")), updates,
                                                                  QStringLiteral("4.3.1"), 12, {QStringLiteral("-fz")});
    const QString staging = UpdateInstaller::prepare(manifest, updates);
    EXPECT_TRUE(QFileInfo(UpdateInstaller::stagedApp(staging) + QStringLiteral("/bin/Zavelo")).isExecutable());
    // Compares content as well as presence, since a misread ZIP64 size could leave a file that is
    // cut short.
    EXPECT_EQ(FileKit::readFile(UpdateInstaller::stagedApp(staging) + QStringLiteral("/lib/libdemo.so"), 1 << 20),
              QByteArrayLiteral("library bytes"));
}

// The count comes from the end record, before any tool lists the entries.
TEST(UpdatePackageTest, APackageOfMoreEntriesThanAnApplicationHoldsIsRefused)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    const QString archive = updates + QStringLiteral("/Zavelo.app.zip");
    // There is a single real entry, and the end record claims 10001. The message must repeat the
    // claimed number, which shows that the entries themselves were not counted. Mode 0100755 is a
    // regular file that everyone may run.
    ZipFixture()
        .file(QStringLiteral("Zavelo.app/bin/Zavelo"), QByteArrayLiteral("#!/bin/sh\n"), 0100755)
        .claimingEntries(UpdateInstaller::maxPackageEntries + 1)
        .writeTo(archive);
    const UpdateManifest manifest = UpdatePackageTestManifestOf(archive);
    EXPECT_EQ(UpdatePackageTestFailure([&] { UpdateInstaller::prepare(manifest, updates); }),
              QStringLiteral("更新包解压失败，当前应用保持不变\n压缩包有 10001 个条目，超过了 10000 个的上限"));
    EXPECT_TRUE(UpdatePackageTestStagingFolders(updates).isEmpty());
}

TEST(UpdatePackageTest, APackageOfAnotherIdentityLeavesNoStagingFolder)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    UpdateManifest manifest = UpdateTestKit::publishPackage(root.filePath(QStringLiteral("work")), updates,
                                                            QStringLiteral("4.3.1"), 12);
    // The package holds build 12 and its digest still matches, so the run gets as far as unpacking
    // and fails at the identity check. The staging folder exists by then and has to be removed on
    // the way out.
    manifest.build = 13;
    EXPECT_EQ(UpdatePackageTestFailure([&] { UpdateInstaller::prepare(manifest, updates); }),
              QStringLiteral("更新包的应用身份、版本或可执行文件不正确，已停止安装"));
    EXPECT_TRUE(UpdatePackageTestStagingFolders(updates).isEmpty());
}

// A run killed while it unpacked leaves its staging folder: the package's copy and part of
// the application. The next run removes it before it makes its own, and nothing else of the
// update folder: no folder of another name, nothing through a link. A stop during that
// removal ends the run with nothing new made, and the run after it removes the rest.
TEST(UpdatePackageTest, TheNextRunRemovesWhatARunKilledWhileItUnpackedLeft)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    const UpdateManifest manifest =
        UpdateTestKit::publishPackage(root.filePath(QStringLiteral("work")), updates, QStringLiteral("4.3.1"), 12);
    const QString killed = QStringLiteral(".staging-00000000-0000-0000-0000-00000000000A");
    // Builds what a killed run leaves: the archive copy and 60 library files. There are far more
    // files than the 20 questions that the stop below lets pass, so the removal can be caught
    // halfway.
    const auto leftBy = [&](const QString &name) {
        root.write(QStringLiteral(".updates/%1/archive.zip").arg(name), QByteArrayLiteral("PK"));
        for (int file = 1; file <= 60; ++file)
            root.write(QStringLiteral(".updates/%1/Zavelo.app/lib/%2.so").arg(name).arg(file), QByteArrayLiteral("x"));
    };
    leftBy(killed);
    // Near misses of the staging name: no UUID after the prefix, no leading dot, and a lower-case
    // hex digit. Each must survive with its content.
    const QStringList notOurs{QStringLiteral(".staging-0001"),
                              QStringLiteral("staging-00000000-0000-0000-0000-00000000000A"),
                              QStringLiteral(".staging-00000000-0000-0000-0000-00000000000a")};
    for (const QString &name : notOurs)
        leftBy(name);
    // The "../" puts this tree beside .updates, where it serves as the target of the link below.
    leftBy(QStringLiteral("../elsewhere"));
    // The name has the exact staging form, so being a link is the one thing that keeps it from
    // removal.
    const QString linked = QStringLiteral(".staging-00000000-0000-0000-0000-00000000000B");
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("elsewhere")), updates + QLatin1Char('/') + linked));
    const auto filesIn = [&](const QString &name) {
        return QDir(updates + QLatin1Char('/') + name + QStringLiteral("/Zavelo.app/lib"))
            .entryList(QDir::Files)
            .size();
    };

    {
        int asked = 0;
        // Answers false 20 times and true from the 21st question on, which falls inside the
        // removal of the 61 files.
        const CancellationError::Scope stopping([&asked] { return ++asked > 20; });
        EXPECT_THROW(UpdateInstaller::prepare(manifest, updates), CancellationError);
    }
    EXPECT_GT(filesIn(killed), 0) << "the removal ended at the stop";
    EXPECT_LT(filesIn(killed), 60) << "the removal had begun";
    // The four are the half-removed folder, .staging-0001, the lower-case one and the link. The
    // name without a leading dot does not match the filter, so a fifth would be a new staging
    // folder.
    EXPECT_EQ(UpdatePackageTestStagingFolders(updates).size(), 4) << "no staging folder of its own was made";

    const QString staging = UpdateInstaller::prepare(manifest, updates);
    // Expected are the three near misses, the link and the new staging folder; the killed run's
    // folder is gone. The list is sorted because entryList() returns its names in order.
    QStringList kept = notOurs + QStringList{linked, QFileInfo(staging).fileName()};
    kept.sort();
    EXPECT_EQ(QDir(updates).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), kept);
    // The link surviving is not enough: the 60 files it leads to must be there as well.
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("elsewhere/Zavelo.app/lib"))).entryList(QDir::Files).size(), 60)
        << "nothing was removed through the link";
}

TEST(UpdatePackageTest, IdentityReadsTheBuildAndTheExecutableStrictly)
{
    // The manifest asks for build 12 throughout, and each case changes the bundle's own build text
    // or executable name. "+12" reads as 12 and passes, while "12.0" and " 12" are no build
    // numbers. "../bin/Zavelo" would lead to the right program but is refused as a path instead of
    // a plain name.
    const struct {
        QString buildText;
        QString executable;
        bool accepted;
    } cases[] = {
        {QStringLiteral("12"), QStringLiteral("Zavelo"), true},
        {QStringLiteral("+12"), QStringLiteral("Zavelo"), true},
        {QStringLiteral("12.0"), QStringLiteral("Zavelo"), false},
        {QStringLiteral(" 12"), QStringLiteral("Zavelo"), false},
        {QStringLiteral(""), QStringLiteral("Zavelo"), false},
        {QStringLiteral("12"), QStringLiteral("../bin/Zavelo"), false},
        {QStringLiteral("12"), QStringLiteral(""), false},
        {QStringLiteral("12"), QStringLiteral("libdemo.so"), false},
    };
    for (const auto &c : cases) {
        TempRoot root;
        const QString bundle = root.filePath(QStringLiteral("Zavelo.app"));
        UpdateTestKit::makeBundle(bundle, QStringLiteral("4.3.1"), 12);
        // Puts a file of that name into bin, so the libdemo.so case cannot be refused merely
        // because nothing is there.
        UpdateTestKit::writeFile(bundle + QStringLiteral("/bin/libdemo.so"), QByteArrayLiteral("x"));
        // Replaces the information that makeBundle() wrote with the texts of this case.
        UpdateTestKit::writeFile(BundleInfo::infoPath(bundle),
                                 UpdateJsonKit::encode(UpdateTestKit::infoFor(QStringLiteral("4.3.1"), c.buildText, c.executable)));
        const QString message = UpdatePackageTestFailure(
            [&] { UpdateInstaller::validateIdentity(bundle, UpdateTestKit::manifest(QStringLiteral("4.3.1"), 12)); });
        // Compares acceptance only, so the wording of a refusal is left open here.
        EXPECT_EQ(message == QStringLiteral("no failure"), c.accepted) << c.buildText.toStdString() << " "
                                                                       << c.executable.toStdString();
    }
}

TEST(UpdatePackageTest, BuildNumbersReadAsSignedDecimalText)
{
    EXPECT_EQ(BundleInfo::parseBuildNumber(QStringLiteral("+12")), 12);
    EXPECT_EQ(BundleInfo::parseBuildNumber(QStringLiteral("-3")), -3);
    // The largest signed 64-bit number still reads. One more gives no number, neither wrapped
    // round to a negative one nor held at the limit.
    EXPECT_EQ(BundleInfo::parseBuildNumber(QStringLiteral("9223372036854775807")), 9223372036854775807LL);
    EXPECT_EQ(BundleInfo::parseBuildNumber(QStringLiteral("9223372036854775808")), std::nullopt);
    // The last text is 12 in Arabic-Indic digits: only the ASCII digits count. A sign alone, an
    // exponent and a hex prefix are refused too.
    for (const char *text : {"", "+", "1e3", "0x10", "١٢"})
        EXPECT_EQ(BundleInfo::parseBuildNumber(QString::fromUtf8(text)), std::nullopt) << text;
    EXPECT_EQ(BundleInfo::versionLabel(UpdateTestKit::infoFor(QStringLiteral("4.1.2"), QStringLiteral("57"))),
              QStringLiteral("4.1.2 (57)"));
    // Without a version the label shows "?" in its place, so the build number can still be read.
    EXPECT_EQ(BundleInfo::versionLabel(QJsonObject{{QStringLiteral("CFBundleVersion"), QStringLiteral("57")}}),
              QStringLiteral("? (57)"));
    // Programs in bin and in libexec both lead to the bundle two levels up, so the application and
    // its updater find the same folder.
    EXPECT_EQ(BundleInfo::bundleOfExecutable(QStringLiteral("/opt/Zavelo.app/bin/Zavelo")), QStringLiteral("/opt/Zavelo.app"));
    EXPECT_EQ(BundleInfo::bundleOfExecutable(QStringLiteral("/opt/Zavelo.app/libexec/ZaveloUpdater")),
              QStringLiteral("/opt/Zavelo.app"));
    // With no .app folder above the program there is no bundle to name.
    EXPECT_EQ(BundleInfo::bundleOfExecutable(QStringLiteral("/usr/games/Zavelo")), std::nullopt);
}

TEST(UpdatePackageTest, AFailingToolReportsTheHeadOfItsErrorOutput)
{
    // The message is the given text, a newline and the start of the error output; with no output
    // the newline remains. Of the 5000 letters in the third case the first 2048 are kept. The last
    // case writes to the error output but exits with 0, so the exit code alone decides whether the
    // tool failed.
    const struct {
        QString script;
        QString expected;
    } cases[] = {
        {QStringLiteral("exit 3"), QStringLiteral("失败\n")},
        {QStringLiteral("echo oops >&2; exit 1"), QStringLiteral("失败\noops\n")},
        {QStringLiteral("head -c 5000 /dev/zero | tr '\\0' a >&2; exit 1"), QStringLiteral("失败\n") + QString(2048, QLatin1Char('a'))},
        {QStringLiteral("echo fine >&2; exit 0"), QStringLiteral("no failure")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdatePackageTestFailure([&] {
                      UpdateInstaller::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.script}, QStringLiteral("失败"));
                  }),
                  c.expected)
            << c.script.toStdString();
    // A tool that cannot be started raises another kind of exception than one that ran and failed,
    // so the caller's text is not used for it.
    EXPECT_TRUE(UpdatePackageTestFailure([] { UpdateInstaller::run(QStringLiteral("/nonexistent/tool"), {}, QStringLiteral("失败")); })
                    .startsWith(QStringLiteral("other: ")));
}

// Names, links and the declared size are read from the directory before a byte is
// unpacked.
TEST(UpdatePackageTest, TheDirectoryDecidesWhetherAnArchiveIsUnpacked)
{
    const QByteArray program(1000, 'x');
    const QString refused = QStringLiteral("更新包解压失败，当前应用保持不变\n");
    // The first package declares 1000 bytes against a room of 999, one byte short. In the overlap
    // case alias() adds a second record for the data of entry 0. The last package holds one byte
    // per entry but declares 3 GB for each: the first stays below 4 GB, the second brings the sum
    // to 6 GB, so b.so is the one named. The 3u matters, since 3 << 30 does not fit a signed int.
    const struct {
        const char *label;
        ZipFixture archive;
        // Handed to prepare() as the free space to reckon with, so a full disk can be tested
        // without filling one.
        DiskSpace room;
        QString message;
    } cases[] = {
        {"more than the room", ZipFixture().file("Zavelo.app/bin/Zavelo", program, 0100755), DiskSpace(999),
         refused + QStringLiteral("磁盘空间不足：更新包解压后需要 1000 B，磁盘只剩 999 B")},
        {"a parent-folder name", ZipFixture().file("Zavelo.app/bin/Zavelo", program).file("../x", "x"),
         DiskSpace(1 << 20), refused + QStringLiteral("不安全的条目：../x")},
        {"an absolute name", ZipFixture().file("/x", "x"), DiskSpace(1 << 20), refused + QStringLiteral("不安全的条目：/x")},
        {"a link entry", ZipFixture().file("Zavelo.app/bin/Zavelo", program).symbolicLink("Zavelo.app/lib/libevil.so", "/x"),
         DiskSpace(1 << 20), refused + QStringLiteral("包含链接：Zavelo.app/lib/libevil.so")},
        {"two records for one entry's data", ZipFixture().file("Zavelo.app/bin/Zavelo", program).alias("Zavelo.app/bin/copy", 0),
         DiskSpace(1 << 20), refused + QStringLiteral("压缩包已损坏：“Zavelo.app/bin/copy”的数据与另一个条目重叠")},
        // Whatever the room: past the bound a package is none.
        {"more than a package unpacks to",
         ZipFixture().deflated("Zavelo.app/lib/a.so", "a", 3u << 30).deflated("Zavelo.app/lib/b.so", "b", 3u << 30),
         DiskSpace(std::numeric_limits<qint64>::max()),
         refused + QStringLiteral("“Zavelo.app/lib/b.so”使压缩包解压后的内容超过 4 GB 的上限")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempRoot root;
        const QString updates = root.filePath(QStringLiteral(".updates"));
        const QString archive = updates + QStringLiteral("/Zavelo.app.zip");
        c.archive.writeTo(archive);
        // The digest is right for each of these archives, so the message must come from the
        // reading of the directory.
        const UpdateManifest manifest = UpdatePackageTestManifestOf(archive);
        EXPECT_EQ(UpdatePackageTestFailure([&] { UpdateInstaller::prepare(manifest, updates, c.room); }), c.message);
        EXPECT_TRUE(UpdatePackageTestStagingFolders(updates).isEmpty());
    }
}

// Free space that cannot be read is unknown, not none: the package is unpacked (a disk
// that is too full fails the unpacking with its own error). In a root that is no mount of
// its own (a chroot, a container) the room is read from the staging folder all the same.
TEST(UpdatePackageTest, ARoomThatCannotBeLookedUpRefusesNoPackage)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    const UpdateManifest manifest = UpdateTestKit::publishPackage(root.filePath(QStringLiteral("work")), updates,
                                                                  QStringLiteral("4.3.1"), 12);
    const QString staging = UpdateInstaller::prepare(manifest, updates, DiskSpace::unknown());
    EXPECT_TRUE(QFileInfo(UpdateInstaller::stagedApp(staging) + QStringLiteral("/bin/Zavelo")).isExecutable());

    // Inside the new root the temporary folder is "/", so the same update folder is now
    // "/.updates". No room is passed this time, which makes prepare() look it up itself.
    const std::optional<int> unmounted = UnmountedRoot::run(root.path(), [&] {
        const QString failure =
            UpdatePackageTestFailure([&] { UpdateInstaller::prepare(manifest, QStringLiteral("/.updates")); });
        // Only a number comes back from the callback, so the reason for a failure is printed here.
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return failure == QStringLiteral("no failure") ? 0 : 1;
    });
    // No value means that such a root could not be made, which says nothing about the installer:
    // the test is skipped, not failed.
    if (!unmounted)
        GTEST_SKIP() << "this machine lets no test make a root that is no mount of its own";
    EXPECT_EQ(*unmounted, 0);
}
