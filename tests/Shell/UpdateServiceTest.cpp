/*
 * Drives the update service through checks, hand-offs to the installer and requests to quit, with
 * no real process started and no real time spent. A scene owns the data root, a manual clock, a
 * held executor and the launch hook; a test puts files under .updates, builds the service, runs
 * the queued check by hand and advances the clock so that the service notices what the installer
 * reported. An install needs a package offered by an earlier check, and whatever the service reads
 * at start must be on disk before it is built. The remaining tests cover creating the ready file
 * and an update folder that is a link.
 */
#include "Shell/UpdateService.h"

#include "Shell/UpdateReadyFile.h"

#include "Core/Extensions/ZaveloError.h"
#include "support/HeldExecutor.h"
#include "support/ManualScheduler.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/LocalUpdateStatus.h"
#include "updater/UpdateJsonKit.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using UpdateCheckKind = UpdateService::CheckState::Kind;

namespace {

// Plays the installer process that a launch returns. The flag belongs to the scene, so a test can
// end the process after the service has taken this object; the scene must therefore outlive it.
// Asking it to terminate changes nothing, so it counts as running until the test sets the flag.
struct UpdateServiceHelper : RunningApp {
    bool *terminated;
    explicit UpdateServiceHelper(bool *flag) : terminated(flag) {}
    qint64 pid() const override { return 4321; }
    std::optional<QString> bundlePath() const override { return std::nullopt; }
    std::optional<QString> bundleIdentifier() const override { return std::nullopt; }
    bool isFinishedLaunching() const override { return true; }
    bool isTerminated() const override { return *terminated; }
    void terminate() override {}
};

// Leaves archiveName out unless one is given. The check then looks for Zavelo.app.zip, as the row
// that offers build 12 shows.
QByteArray UpdateServiceManifestJson(qint64 build, const QString &version = QStringLiteral("4.3.1"),
                                     const QString &archive = QString())
{
    QJsonObject manifest{{QStringLiteral("version"), version},
                         {QStringLiteral("build"), build},
                         {QStringLiteral("createdAt"), QStringLiteral("2026-03-01T08:00:00Z")},
                         {QStringLiteral("notes"), QStringLiteral("说明")}};
    if (!archive.isEmpty())
        manifest.insert(QStringLiteral("archiveName"), archive);
    return UpdateJsonKit::encode(manifest);
}

// The service is the last member and so is destroyed first, while the clock, executor and flags
// its environment points to still exist. Nothing is built until make() is called, which leaves
// room to prepare the root.
struct UpdateServiceScene {
    TempRoot root;
    ManualScheduler clock;
    HeldExecutor executor;
    bool helperGone = false;
    QStringList launches;
    QMap<QString, QString> variables;
    bool launchFails = false;
    std::unique_ptr<UpdateService> service;

    QString updates() const { return root.filePath(QStringLiteral(".updates")); }

    // The hooks capture the scene and read its fields when they are called, so launchFails or
    // variables can still be changed after the service is built.
    void make()
    {
        UpdateService::Environment environment;
        // The running build is 11 throughout: a manifest with 11 is up to date and one with 12 is
        // newer.
        environment.currentBuild = [] { return qint64(11); };
        environment.bundlePath = [] { return std::optional<QString>(QStringLiteral("/opt/Zavelo.app")); };
        environment.ownPid = 777;
        // Keeps a variable that is unset apart from one that is set to an empty text; the fixture
        // test depends on that difference.
        environment.environmentVariable = [this](const char *name) -> std::optional<QString> {
            const auto found = variables.constFind(QString::fromLatin1(name));
            return found == variables.cend() ? std::nullopt : std::optional<QString>(*found);
        };
        environment.launchHelper = [this](const QString &program, const QString &request) -> std::unique_ptr<RunningApp> {
            // Recorded before the possible throw, so a launch that fails is counted too.
            launches.append(program + QLatin1Char(' ') + request);
            if (launchFails)
                throw ZaveloError(QStringLiteral("execv: No such file or directory"));
            return std::make_unique<UpdateServiceHelper>(&helperGone);
        };
        environment.executor = &executor;
        environment.scheduler = clock.scheduler();
        // The date and the timers follow the same manual clock, so advancing it moves both
        // together.
        environment.now = [this] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addMSecs(clock.now().count()); };
        service = std::make_unique<UpdateService>(DiskPaths(root.path()), std::move(environment));
    }

    // A package of build 12 offered after a check.
    void offer()
    {
        // Both files are needed: a newer manifest without its archive makes the check fail instead
        // of offering anything.
        root.write(QStringLiteral(".updates/update.json"), UpdateServiceManifestJson(12));
        root.write(QStringLiteral(".updates/Zavelo.app.zip"), QByteArrayLiteral("zip"));
        make();
        service->refreshAvailableUpdate();
        // The check runs here, and its result is taken in once the events below are processed.
        executor.runPosted();
        QCoreApplication::processEvents();
        // A failed assertion returns from this helper only; the test that called it carries on.
        ASSERT_TRUE(service->available());
    }

    // The request's folder name is not known beforehand, so it is found by listing. The first
    // entry is taken, which suits scenes that make a single request; without a request the result
    // is empty.
    QString requestPath() const
    {
        const QString folder = updates() + QStringLiteral("/requests");
        const QStringList uuids = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return uuids.isEmpty() ? QString() : folder + QLatin1Char('/') + uuids.first() + QStringLiteral("/install.zaveloupdate");
    }
    // Speaks as the installer. Call it only after install(), since before that there is no request
    // path to write the status for.
    void report(LocalUpdateStatus::Phase phase, const QString &message)
    {
        LocalUpdateStatus(phase, message).write(requestPath());
    }
};

} // namespace

TEST(UpdateServiceTest, ChecksTellWhatTheUpdateFolderOffers)
{
    const struct {
        const char *label;
        std::function<void(TempRoot &)> prepare;
        UpdateCheckKind kind;
        // Left empty where only the kind of the result matters; the text is then not compared.
        QString message;
    } cases[] = {
        {"no update folder", [](TempRoot &) {}, UpdateCheckKind::noPackage, QStringLiteral("暂无可安装的更新包")},
        {"the running build", [](TempRoot &r) {
             // No archive is written, yet this is not a failure: a missing archive matters only
             // when the manifest's build is newer than 11.
             r.write(QStringLiteral(".updates/update.json"), UpdateServiceManifestJson(11));
         }, UpdateCheckKind::upToDate, QStringLiteral("当前已是本地更新通道的最新版本")},
        {"one build newer", [](TempRoot &r) {
             r.write(QStringLiteral(".updates/update.json"), UpdateServiceManifestJson(12));
             r.write(QStringLiteral(".updates/Zavelo.app.zip"), QByteArrayLiteral("zip"));
         }, UpdateCheckKind::available, QStringLiteral("有新版本可安装")},
        {"build 0", [](TempRoot &r) { r.write(QStringLiteral(".updates/update.json"), UpdateServiceManifestJson(0)); },
         UpdateCheckKind::failed, QStringLiteral("检查失败：更新版本信息无效")},
        {"empty version", [](TempRoot &r) {
             r.write(QStringLiteral(".updates/update.json"), UpdateServiceManifestJson(12, QString()));
         }, UpdateCheckKind::failed, QStringLiteral("检查失败：更新版本信息无效")},
        {"archive missing", [](TempRoot &r) { r.write(QStringLiteral(".updates/update.json"), UpdateServiceManifestJson(12)); },
         UpdateCheckKind::failed, QStringLiteral("检查失败：更新包缺失，请重新制作更新包后再检查")},
        {"archive name with a folder", [](TempRoot &r) {
             // The archive does not exist either, but the message is about the path, so the name
             // is judged before the file is looked for.
             r.write(QStringLiteral(".updates/update.json"), UpdateServiceManifestJson(12, QStringLiteral("4.3.1"), QStringLiteral("x/a.zip")));
         }, UpdateCheckKind::failed, QStringLiteral("检查失败：更新包路径无效，请重新制作更新包")},
        {"update.json is a FIFO", [](TempRoot &r) {
             QDir().mkpath(r.filePath(QStringLiteral(".updates")));
             // Opening a FIFO for reading normally blocks until a writer comes, and none does
             // here, so a plain open would hang the check. The folder is made first because mkfifo
             // creates no parents.
             ASSERT_EQ(::mkfifo(QFile::encodeName(r.filePath(QStringLiteral(".updates/update.json"))).constData(), 0600), 0);
         }, UpdateCheckKind::failed, QString()},
        {"update.json links to an endless device", [](TempRoot &r) {
             QDir().mkpath(r.filePath(QStringLiteral(".updates")));
             // /dev/zero has no end, so reading the manifest until end of file would never finish;
             // the check has to give up with a failure.
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), r.filePath(QStringLiteral(".updates/update.json"))));
         }, UpdateCheckKind::failed, QString()},
    };
    for (const auto &c : cases) {
        UpdateServiceScene scene;
        c.prepare(scene.root);
        scene.make();
        EXPECT_EQ(scene.service->checkState().message(), QStringLiteral("尚未检查"));
        scene.service->refreshAvailableUpdate();
        // The state changes as soon as the refresh is asked for, while the job is still held.
        EXPECT_EQ(scene.service->checkState().kind, UpdateCheckKind::checking) << c.label;
        scene.service->refreshAvailableUpdate();
        // A refresh during a running check is dropped: two calls leave one job.
        EXPECT_EQ(scene.executor.count(), 1) << c.label;
        scene.executor.runPosted();
        QCoreApplication::processEvents();
        EXPECT_EQ(scene.service->checkState().kind, c.kind) << c.label;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(scene.service->checkState().message(), c.message) << c.label;
        }
        // A package is held only after a check that found one; the other outcomes leave none.
        EXPECT_EQ(scene.service->available().has_value(), c.kind == UpdateCheckKind::available) << c.label;
    }
    // Two failures with different texts are different states. The extra parentheses keep the
    // commas inside the braces from splitting the macro's argument.
    EXPECT_FALSE((UpdateService::CheckState{UpdateCheckKind::failed, QStringLiteral("a")} == UpdateService::CheckState{UpdateCheckKind::failed, QStringLiteral("b")}));
}

TEST(UpdateServiceTest, TheLastFailureTextIsReadAtStartExactly)
{
    // A missing file means no failure, while an empty one gives a text that is present but empty.
    // The line break and the trailing space must survive, so nothing is trimmed; bytes that are
    // not valid UTF-8 count as no failure.
    const struct {
        std::optional<QByteArray> content;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QByteArray(), QString()},
        {QByteArrayLiteral("失败\n旧版本保留在：/x "), QStringLiteral("失败\n旧版本保留在：/x ")},
        {QByteArrayLiteral("\xff\xfe"), std::nullopt},
    };
    for (const auto &c : cases) {
        UpdateServiceScene scene;
        if (c.content)
            scene.root.write(QStringLiteral(".updates/relaunch-error.txt"), *c.content);
        scene.make();
        EXPECT_EQ(scene.service->installError(), c.expected);
    }
    // A FIFO at the name is not waited on.
    UpdateServiceScene fifo;
    ASSERT_TRUE(QDir().mkpath(fifo.updates()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo.updates() + QStringLiteral("/relaunch-error.txt")).constData(), 0600), 0);
    fifo.make();
    // The outcome is the same as with no file there.
    EXPECT_FALSE(fifo.service->installError());
}

TEST(UpdateServiceTest, TheHandOffFollowsTheInstallerToItsEnd)
{
    // Each row is one way the installer can behave, followed by how far the clock then moves and
    // what must be left. The silent row needs 181 s because only the time limit ends it, and it
    // alone leaves a cancel file in the request's folder. In the last row the process is still
    // running, so the completed report by itself ends the hand-off.
    const struct {
        const char *label;
        std::function<void(UpdateServiceScene &)> helper;
        std::chrono::milliseconds runFor;
        std::optional<QString> error;
        bool cancelMarker;
    } cases[] = {
        {"reports failure then exits", [](UpdateServiceScene &s) {
             // Both happen before the clock moves, so the service finds a report and an ended
             // process together; the reported text must win over the general one about the helper
             // having exited.
             s.report(LocalUpdateStatus::Phase::failed, QStringLiteral("更新包校验失败"));
             s.helperGone = true;
         }, 200ms, QStringLiteral("更新包校验失败"), false},
        {"exits without a report", [](UpdateServiceScene &s) { s.helperGone = true; }, 200ms,
         QStringLiteral("安装助手已退出，当前应用保持不变"), false},
        {"never reports", [](UpdateServiceScene &) {}, 181s, QStringLiteral("更新准备超时，当前应用保持不变，请重试"), true},
        {"completes", [](UpdateServiceScene &s) { s.report(LocalUpdateStatus::Phase::completed, QStringLiteral("已更新")); },
         200ms, std::nullopt, false},
    };
    for (const auto &c : cases) {
        UpdateServiceScene scene;
        // Written before offer(), because the service reads the last failure when it is built.
        scene.root.write(QStringLiteral(".updates/relaunch-error.txt"), QByteArrayLiteral("上次失败"));
        scene.offer();
        scene.service->install();
        EXPECT_TRUE(scene.service->isInstalling()) << c.label;
        EXPECT_EQ(scene.service->installProgressMessage(), QStringLiteral("正在启动安装助手…")) << c.label;
        // Starting an install clears the failure on disk, so a later start does not show it again.
        EXPECT_EQ(scene.root.read(QStringLiteral(".updates/relaunch-error.txt")), QByteArray()) << c.label;
        // Guards the first() below, which must not be called on an empty list.
        ASSERT_EQ(scene.launches.size(), 1);
        EXPECT_EQ(scene.launches.first(), QStringLiteral("/opt/Zavelo.app/libexec/ZaveloUpdater ") + scene.requestPath());
        scene.service->install();
        // A second install during the hand-off starts no second helper.
        EXPECT_EQ(scene.launches.size(), 1) << c.label;
        c.helper(scene);
        scene.clock.advance(c.runFor);
        EXPECT_FALSE(scene.service->isInstalling()) << c.label;
        EXPECT_FALSE(scene.service->requiresQuit()) << c.label;
        EXPECT_FALSE(scene.service->installProgressMessage()) << c.label;
        // In the row that completes, this also shows that the earlier failure has left memory as
        // well as the disk.
        EXPECT_EQ(scene.service->installError(), c.error) << c.label;
        EXPECT_EQ(QFileInfo::exists(LocalUpdateRequest::folderOf(scene.requestPath()) + QStringLiteral("/cancel")), c.cancelMarker)
            << c.label;
    }
}

TEST(UpdateServiceTest, ReadyToQuitRaisesTheQuitRequestUntilTheEnd)
{
    UpdateServiceScene scene;
    scene.offer();
    scene.service->install();
    scene.report(LocalUpdateStatus::Phase::readyToQuit, QStringLiteral("更新包已验证，正在等待 Zavelo 退出…"));
    // By 150 ms the service has looked at the status again and taken over its message.
    scene.clock.advance(150ms);
    EXPECT_TRUE(scene.service->requiresQuit());
    EXPECT_EQ(scene.service->installProgressMessage(), QStringLiteral("更新包已验证，正在等待 Zavelo 退出…"));
    // A refresh during a hand-off changes nothing.
    scene.service->refreshAvailableUpdate();
    // The job queued by offer() has already run, so a count of 0 means the refresh added nothing.
    EXPECT_EQ(scene.executor.count(), 0);
    // A failure after readyToQuit withdraws the request to quit. The helper has not exited, so the
    // report alone causes this.
    scene.report(LocalUpdateStatus::Phase::failed, QStringLiteral("Zavelo 尚未退出，更新已取消。请保存当前内容后重试。"));
    scene.clock.advance(150ms);
    EXPECT_FALSE(scene.service->requiresQuit());
    EXPECT_EQ(scene.service->installError(), QStringLiteral("Zavelo 尚未退出，更新已取消。请保存当前内容后重试。"));
}

// The request names the fixture the running root was chosen by: under UI testing the value
// of ZAVELO_UI_FIXTURE whenever it is set, empty included, so the relaunch opens that root.
TEST(UpdateServiceTest, TheRequestCarriesTheFixtureOnlyUnderUiTesting)
{
    // Prints unset without quotes and an empty value as a pair of quotes, so the two can be told
    // apart in a failure.
    const auto shown = [](const std::optional<QString> &value) {
        return value ? "\"" + value->toStdString() + "\"" : std::string("unset");
    };
    const std::optional<QString> fixtures[] = {std::nullopt, QString(), QStringLiteral("fx")};
    const std::optional<QString> testings[] = {QStringLiteral("1"), QStringLiteral("true"), QString(), std::nullopt};
    // Three fixture values against four testing values give 12 combinations, each in a fresh scene
    // so that no variable carries over.
    for (const std::optional<QString> &fixture : fixtures) {
        for (const std::optional<QString> &testing : testings) {
            SCOPED_TRACE("ZAVELO_UI_FIXTURE " + shown(fixture) + ", ZAVELO_UI_TESTING " + shown(testing));
            UpdateServiceScene scene;
            if (testing)
                scene.variables.insert(QStringLiteral("ZAVELO_UI_TESTING"), *testing);
            if (fixture)
                scene.variables.insert(QStringLiteral("ZAVELO_UI_FIXTURE"), *fixture);
            scene.offer();
            scene.service->install();
            // The root's read takes a relative path, so the root's own path and the slash after it
            // are cut off: for a root /tmp/r, 7 characters go.
            const LocalUpdateRequest request =
                LocalUpdateRequest::decode(scene.root.read(scene.requestPath().mid(scene.root.path().size() + 1)));
            // Only the exact value 1 turns UI testing on; true, an empty value and an unset
            // variable all drop the fixture. With 1, an empty fixture must come back as empty, not
            // as unset.
            EXPECT_EQ(request.uiFixture, testing == QStringLiteral("1") ? fixture : std::nullopt);
            EXPECT_EQ(request.parentPID, 777);
            EXPECT_EQ(request.currentBuild, 11);
            EXPECT_EQ(request.targetPath, QStringLiteral("/opt/Zavelo.app"));
        }
    }
}

TEST(UpdateServiceTest, ALaunchErrorEndsTheHandOffAndKeepsTheRequest)
{
    UpdateServiceScene scene;
    scene.offer();
    // Set after the service is built, which works because the launch hook reads it at the call.
    scene.launchFails = true;
    scene.service->install();
    // The hand-off is over when install() returns, without any move of the clock, and the thrown
    // text becomes the error shown.
    EXPECT_FALSE(scene.service->isInstalling());
    EXPECT_EQ(scene.service->installError(), QStringLiteral("execv: No such file or directory"));
    // The request is written before the launch is tried, and the failed launch does not remove it.
    EXPECT_TRUE(QFileInfo::exists(scene.requestPath()));
}

TEST(UpdateServiceTest, TheReadyFileIsNewPrivateAndNeverThroughALink)
{
    TempRoot root;
    const QString ready = root.filePath(QStringLiteral("ready"));
    EXPECT_TRUE(UpdateReadyFile::create(ready, 4242));
    EXPECT_EQ(root.read(QStringLiteral("ready")), QByteArrayLiteral("4242"));
    // Masks the read and write bits of group and others; none of the four may be set.
    EXPECT_EQ(QFileInfo(ready).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // A name already taken is refused, not overwritten.
    EXPECT_FALSE(UpdateReadyFile::create(ready, 1));
    root.write(QStringLiteral("elsewhere"), QByteArrayLiteral("keep"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("elsewhere")), root.filePath(QStringLiteral("linked"))));
    // The target does not exist, so a create that followed the link would make it; the check on
    // the missing file below would catch that.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("missing")), root.filePath(QStringLiteral("dangling"))));
    EXPECT_FALSE(UpdateReadyFile::create(root.filePath(QStringLiteral("linked")), 1));
    EXPECT_FALSE(UpdateReadyFile::create(root.filePath(QStringLiteral("dangling")), 1));
    EXPECT_FALSE(root.exists(QStringLiteral("missing")));
    EXPECT_EQ(root.read(QStringLiteral("elsewhere")), QByteArrayLiteral("keep"));
}

// An update folder that is a link out of the data root is read (a package may be offered
// from it) but never written through: neither the last failure nor a request changes there.
TEST(UpdateServiceTest, AnUpdateFolderLinkedOutOfTheRootIsNeverWrittenThrough)
{
    UpdateServiceScene scene;
    TempRoot outside;
    outside.write(QStringLiteral("update.json"), UpdateServiceManifestJson(12));
    outside.write(QStringLiteral("Zavelo.app.zip"), QByteArrayLiteral("zip"));
    outside.write(QStringLiteral("relaunch-error.txt"), QByteArrayLiteral("上次失败"));
    // Linked before the service is built, and before anything makes a real folder at that name,
    // which would cause the link to fail.
    ASSERT_TRUE(QFile::link(outside.path(), scene.updates()));
    scene.make();
    scene.service->refreshAvailableUpdate();
    scene.executor.runPosted();
    QCoreApplication::processEvents();
    // Shows that the package was offered through the link, so the refusal below comes from the
    // install and not from an empty offer.
    ASSERT_TRUE(scene.service->available());

    scene.service->install();
    // The install is refused within the call itself, and no helper is started.
    EXPECT_FALSE(scene.service->isInstalling());
    EXPECT_TRUE(scene.service->installError()) << "the refusal is told";
    EXPECT_TRUE(scene.launches.isEmpty());
    EXPECT_EQ(outside.read(QStringLiteral("relaunch-error.txt")), QByteArrayLiteral("上次失败"));
    EXPECT_FALSE(outside.exists(QStringLiteral("requests")));
}
