/*
 * Checks the two small files through which an update is handed over: the request, with its target,
 * process id and manifest, and the status stored for that request. Requests are written under an
 * updates folder, read back, and then refused for a wrong place, wrong values or malformed JSON.
 * Status tests start from a written request, because its path decides where the status lies. The
 * expected errors differ by cause: Failure for a request's place or values, DecodingError for JSON
 * that does not fit, and FileError for a status file that is absent or not a regular file.
 */
#include "Core/Extensions/DecodingError.h"
#include "Core/Storage/FileError.h"
#include "support/TempRoot.h"
#include "updater/UpdateTestKit.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/LocalUpdateStatus.h"
#include "updater/UpdateFailure.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// A request that passes the checks in read(): build 11 is below the manifest's 12, the parent pid
// is above 1 and the target ends in ".app". Tests below spoil one part of it at a time.
LocalUpdateRequest UpdateFilesTestSampleRequest()
{
    LocalUpdateRequest request;
    request.targetPath = QStringLiteral("/home/someone/.local/opt/Zavelo.app");
    request.parentPID = 4242;
    request.currentBuild = 11;
    request.manifest = UpdateTestKit::manifest(QStringLiteral("4.3.1"), 12);
    return request;
}

// Turns the outcome of a call into text that one EXPECT_EQ can compare. The "other: " prefix keeps
// a different exception with the same wording from passing as an UpdateInstaller::Failure.
QString UpdateFilesTestFailure(const std::function<void()> &call)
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

} // namespace

TEST(UpdateFilesTest, AWrittenRequestReadsBackFromItsOwnFolder)
{
    TempRoot root;
    const QString updates = root.filePath(QStringLiteral(".updates"));
    LocalUpdateRequest request = UpdateFilesTestSampleRequest();
    request.uiFixture = QStringLiteral("empty");
    const QString path = LocalUpdateRequest::write(request, updates);

    // The request lies at requests/<UUID>/install.zaveloupdate, so the inner QFileInfo drops the
    // file name and the outer one takes the folder's own name.
    const QString uuid = QFileInfo(QFileInfo(path).path()).fileName();
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_EQ(LocalUpdateRequest::updatesDirectory(path), updates);
    const LocalUpdateRequest read = LocalUpdateRequest::read(path);
    EXPECT_EQ(read.targetPath, request.targetPath);
    EXPECT_EQ(read.parentPID, 4242);
    EXPECT_EQ(read.manifest, request.manifest);
    EXPECT_EQ(read.uiFixture, QStringLiteral("empty"));
}

TEST(UpdateFilesTest, RequestsOutOfPlaceAreRefusedBeforeTheyAreOpened)
{
    TempRoot root;
    const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const QString good = root.filePath(QStringLiteral("data/.updates/requests/") + uuid + QStringLiteral("/install.zaveloupdate"));
    root.write(QStringLiteral("data/.updates/requests/") + uuid + QStringLiteral("/install.zaveloupdate"), UpdateFilesTestSampleRequest().encode());
    // A second way to the same good request, through a linked data folder.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("data")), root.filePath(QStringLiteral("linked"))));
    // The lower-case spelling is a separate folder on a case-sensitive file system, which leaves
    // room for a linked request beside the real one.
    const QString linkedFolder = root.filePath(QStringLiteral("data/.updates/requests/") + uuid.toLower());
    ASSERT_TRUE(QDir().mkpath(linkedFolder));
    ASSERT_TRUE(QFile::link(good, linkedFolder + QStringLiteral("/install.zaveloupdate")));

    // Several of these paths name nothing on disk, yet they must give the same location error as
    // those that lead to a valid request. The form of the path is therefore enough for a refusal.
    const struct {
        const char *label;
        QString path;
    } cases[] = {
        {"letter case of the name", root.filePath(QStringLiteral("data/.updates/requests/") + uuid + QStringLiteral("/Install.zaveloupdate"))},
        {"directly in requests", root.filePath(QStringLiteral("data/.updates/requests/install.zaveloupdate"))},
        {"braced UUID folder", root.filePath(QStringLiteral("data/.updates/requests/{") + uuid + QStringLiteral("}/install.zaveloupdate"))},
        {"folder not named requests", root.filePath(QStringLiteral("data/.updates/asks/") + uuid + QStringLiteral("/install.zaveloupdate"))},
        {"update folder of another name", root.filePath(QStringLiteral("data/updates/requests/") + uuid + QStringLiteral("/install.zaveloupdate"))},
        {"data root reached through a link", root.filePath(QStringLiteral("linked/.updates/requests/") + uuid + QStringLiteral("/install.zaveloupdate"))},
        {"request file that is a link", root.filePath(QStringLiteral("data/.updates/requests/") + uuid.toLower() + QStringLiteral("/install.zaveloupdate"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateFilesTestFailure([&] { LocalUpdateRequest::read(c.path); }), QStringLiteral("更新请求位置无效")) << c.label;
    // The untouched request still reads, so the refusals above are not due to its content.
    EXPECT_NO_THROW(LocalUpdateRequest::read(good));
}

TEST(UpdateFilesTest, RequestContentOutOfRuleIsRefused)
{
    // Each change breaks one rule of the sample. The first sets the current build to 12, the same
    // as the manifest's, so an update must be strictly newer.
    const struct {
        const char *label;
        std::function<void(LocalUpdateRequest &)> change;
    } cases[] = {
        {"current build equal to the new one", [](LocalUpdateRequest &r) { r.currentBuild = 12; }},
        {"current build 0", [](LocalUpdateRequest &r) { r.currentBuild = 0; }},
        {"parent pid 1", [](LocalUpdateRequest &r) { r.parentPID = 1; }},
        {"upper-case APP", [](LocalUpdateRequest &r) { r.targetPath = QStringLiteral("/opt/Zavelo.APP"); }},
        {"trailing slash", [](LocalUpdateRequest &r) { r.targetPath = QStringLiteral("/opt/Zavelo.app/"); }},
    };
    for (const auto &c : cases) {
        TempRoot root;
        LocalUpdateRequest request = UpdateFilesTestSampleRequest();
        c.change(request);
        // write() stores the broken request without complaint; the rules are enforced on reading.
        const QString path = LocalUpdateRequest::write(request, root.filePath(QStringLiteral(".updates")));
        EXPECT_EQ(UpdateFilesTestFailure([&] { LocalUpdateRequest::read(path); }), QStringLiteral("更新请求的应用或版本无效")) << c.label;
    }
}

TEST(UpdateFilesTest, DecodingFollowsTheKeysAndTheDateForm)
{
    QJsonObject request = UpdateJsonKit::decodeObject(UpdateFilesTestSampleRequest().encode());
    // An unknown key is ignored, and the uiFixture that the sample never set stays absent instead
    // of becoming an empty text.
    request.insert(QStringLiteral("somethingNew"), 1);
    EXPECT_FALSE(LocalUpdateRequest::decode(UpdateJsonKit::encode(request)).uiFixture.has_value());

    QJsonObject fractional = request;
    QJsonObject manifest = fractional.value(QStringLiteral("manifest")).toObject();
    manifest.insert(QStringLiteral("createdAt"), QStringLiteral("2026-03-01T08:00:00.5Z"));
    // toObject() returned a copy, so the changed manifest has to be put back into its request.
    fractional.insert(QStringLiteral("manifest"), manifest);
    EXPECT_THROW(LocalUpdateRequest::decode(UpdateJsonKit::encode(fractional)), DecodingError);
    QJsonObject withoutZone = request;
    // Overwrites the fractional date in the same manifest object, so this request is wrong in its
    // missing time zone alone.
    manifest.insert(QStringLiteral("createdAt"), QStringLiteral("2026-03-01T08:00:00"));
    withoutZone.insert(QStringLiteral("manifest"), manifest);
    EXPECT_THROW(LocalUpdateRequest::decode(UpdateJsonKit::encode(withoutZone)), DecodingError);
    QJsonObject withoutManifest = request;
    withoutManifest.remove(QStringLiteral("manifest"));
    EXPECT_THROW(LocalUpdateRequest::decode(UpdateJsonKit::encode(withoutManifest)), DecodingError);

    // A null sha256 and a missing archiveName both decode as absent. The date is 16:00 at +08:00,
    // which is 08:00 in UTC, and formatDate() writes it back in that form.
    const UpdateManifest plain = UpdateManifest::decode(QByteArrayLiteral(
        R"({"version":"4.3.1","build":12,"createdAt":"2026-03-01T16:00:00+08:00","notes":"n","sha256":null,"extra":true})"));
    EXPECT_FALSE(plain.sha256.has_value());
    EXPECT_FALSE(plain.archiveName.has_value());
    EXPECT_EQ(plain.createdAt, UpdateTestKit::fixedDate());
    EXPECT_EQ(UpdateManifest::formatDate(plain.createdAt), QStringLiteral("2026-03-01T08:00:00Z"));
    UpdateManifest otherNotes = plain;
    otherNotes.notes = QStringLiteral("m");
    EXPECT_FALSE(otherNotes == plain);
}

TEST(UpdateFilesTest, StatusFilesKeepOnlyTheLatestAndRefuseUnknownPhases)
{
    TempRoot root;
    const QString request = LocalUpdateRequest::write(UpdateFilesTestSampleRequest(), root.filePath(QStringLiteral(".updates")));
    // Before the first write there is no status to read, and that is an error rather than a
    // default status.
    EXPECT_THROW(LocalUpdateStatus::read(request), FileError);
    const LocalUpdateStatus first(LocalUpdateStatus::Phase::preparing, QStringLiteral("正在校验更新包…"),
                                  QStringLiteral("/a.backup"), 76);
    first.write(request);
    const LocalUpdateStatus second(LocalUpdateStatus::Phase::failed, QStringLiteral("失败"), QStringLiteral("/b.backup"), 77);
    second.write(request);
    EXPECT_EQ(LocalUpdateStatus::read(request), second);

    // root.write() takes a path relative to the root, so the root and the slash after it are cut
    // off: with a root of "/tmp/x", mid(7) turns "/tmp/x/.updates/s" into ".updates/s".
    root.write(QFileInfo(LocalUpdateStatus::pathFor(request)).absoluteFilePath().mid(root.path().size() + 1),
               QByteArrayLiteral(R"({"phase":"paused","message":"x"})"));
    EXPECT_THROW(LocalUpdateStatus::read(request), DecodingError);
    // The helper's pid is optional, so a status without one still decodes.
    EXPECT_FALSE(LocalUpdateStatus::decode(QByteArrayLiteral(R"({"phase":"completed","message":"x"})")).helperPID);
}

TEST(UpdateFilesTest, StatusAtAFifoOrLinkIsNotRead)
{
    TempRoot root;
    const QString request = LocalUpdateRequest::write(UpdateFilesTestSampleRequest(), root.filePath(QStringLiteral(".updates")));
    // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
    // here instead of throwing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(LocalUpdateStatus::pathFor(request)).constData(), 0600), 0);
    EXPECT_THROW(LocalUpdateStatus::read(request), FileError);
    // The name must be free again, because QFile::link() does not replace an existing file.
    QFile::remove(LocalUpdateStatus::pathFor(request));
    // /dev/zero has no end, so a read that followed this link would not finish by itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), LocalUpdateStatus::pathFor(request)));
    EXPECT_THROW(LocalUpdateStatus::read(request), FileError);
}
