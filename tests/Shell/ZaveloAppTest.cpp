#include "Shell/ZaveloApp.h"
#include "AI/AIService.h"
#include "Shell/AppConfigurationStore.h"
#include "Shell/DataRootChoice.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/ConfigWriteQueue.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/KeychainStore.h"
#include "Core/Storage/ScratchClaim.h"
#include "Core/Storage/StartupCoordinator.h"
#include "support/StorageTestKit.h"
#include "Core/Storage/TagConfigStore.h"
#include "Shell/TestRootFolder.h"
#include "support/FakeSecretStore.h"
#include "support/HomeOverride.h"
#include "support/LoopbackHttpServer.h"
#include "support/NumberedFocusDrafts.h"
#include "support/PrivateUserDefaults.h"
#include "support/ProcessStopGuard.h"
#include "support/QtTestPrinters.h"
#include "support/QueueHold.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

const QByteArray aiFileWithKey = "provider: deepseek\nmodel: deepseek-chat\napiKey: sk-from-file\n"
                                 "features:\n  writingAssistant: true\n  beautify: true\n";

class ZaveloAppTest : public ::testing::Test {
protected:
    TempRoot temporary;

    void SetUp() override { usePrivateUserDefaults(); }
    void TearDown() override { usePrivateUserDefaults(); }

    FakeSecretStore userSecrets;
};

TEST_F(ZaveloAppTest, TestRootNeverTouchesTheUsersSecretsFilesOrSettings)
{
    const QString rootPath = temporary.filePath(QStringLiteral("Zavelo-UIFixture-smoke"));
    temporary.write(QStringLiteral("Zavelo-UIFixture-smoke/_config/ai-config.yaml"), aiFileWithKey);
    temporary.write(QStringLiteral("Zavelo-UIFixture-smoke/_config/tags.yaml"),
                    QByteArray("colors:\n  工作: '#FF0000'\nemojis: {}\nsortMode: count\n"));
    ZaveloApp app(DiskPaths(rootPath), true, &userSecrets);

    EXPECT_TRUE(app.isUnitTesting());
    EXPECT_EQ(app.configuration(), AppConfiguration()) << "no configuration is read on a test root";
    EXPECT_EQ(temporary.read(QStringLiteral("Zavelo-UIFixture-smoke/_config/ai-config.yaml")), aiFileWithKey);
    EXPECT_EQ(app.dataDirWatcher(), nullptr);
    EXPECT_EQ(app.startup().state(), StartupCoordinator::State::waitingForContent);
    EXPECT_EQ(app.tagConfigStore().color(QStringLiteral("工作")), QStringLiteral("#FF0000"))
        << "the tag store still reads tags.yaml of the test root";

    // Settings saved on a test root, an empty key included, never reach the user's store.
    AppConfiguration edited = app.configuration();
    edited.aiConfig.apiKey = QStringLiteral("sk-typed-in-test");
    app.setConfiguration(edited);
    int saves = 0;
    QObject::connect(&app, &ZaveloApp::configurationSaved, &app, [&] { ++saves; });
    app.saveAllConfigs();
    EXPECT_EQ(saves, 1);
    edited.aiConfig.apiKey.clear();
    app.setConfiguration(edited);
    app.saveAllConfigs();
    ConfigWriteQueue::shared().drain();
    EXPECT_EQ(userSecrets.calls, QStringList());
    EXPECT_FALSE(temporary.read(QStringLiteral("Zavelo-UIFixture-smoke/_config/ai-config.yaml")).contains("sk-"));

    // The process's user defaults now live in the test root.
    UserDefaults::standard()->setValue(QStringLiteral("selectedColorTheme"), QStringLiteral("ink"));
    const QStringList files = temporary.files().filter(QStringLiteral(".userdefaults/"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(temporary.read(files.first()).contains("ink"));
}

TEST_F(ZaveloAppTest, TestRootRefusesAFolderSomeoneElsePlanted)
{
    const QString target = temporary.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(target);
    const QString planted = temporary.filePath(QStringLiteral("Zavelo-TestHost-1"));
    ASSERT_TRUE(QFile::link(target, planted));
    EXPECT_THROW(ZaveloApp(DiskPaths(planted), true), TestRootFolder::Refused);
}

mode_t modeOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// The start makes no test root; the first write into it, a memo or a user default, makes it
// private to this user.
TEST_F(ZaveloAppTest, ATestRootIsMadeByItsFirstWriteNotAtStart)
{
    const struct {
        const char *what;
        std::function<void(ZaveloApp &)> write;
    } cases[] = {
        {"a memo",
         [](ZaveloApp &app) { app.dayStore().createMemo(QDate(2025, 3, 1), {QStringLiteral("第一条"), {}}); }},
        {"a user default",
         [](ZaveloApp &) {
             UserDefaults::standard()->setValue(QStringLiteral("selectedColorTheme"), QStringLiteral("ink"));
         }},
    };
    for (const auto &c : cases) {
        const TempRoot temp;
        const QString root = temp.filePath(QStringLiteral("Zavelo-UIFixture-fresh"));
        {
            ZaveloApp app(DiskPaths(root), true, &userSecrets);
            app.viewModel();
            app.tagConfigStore();
            EXPECT_FALSE(temp.exists(QStringLiteral("Zavelo-UIFixture-fresh"))) << c.what << ": nothing is made at start";
            c.write(app);
            EXPECT_EQ(modeOf(root), 0700u) << c.what;
        }
        usePrivateUserDefaults();
    }
}

// What someone plants at a test root's name after the start is never written into: a memo
// is refused, a user default is dropped, and the folder a link leads to stays empty.
TEST_F(ZaveloAppTest, WhatIsPlantedAtAMissingTestRootAfterTheStartIsNeverWrittenInto)
{
    const QString root = temporary.filePath(QStringLiteral("Zavelo-TestHost-9"));
    ZaveloApp app(DiskPaths(root), true, &userSecrets);
    const QString elsewhere = temporary.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, root));

    try {
        app.dayStore().createMemo(QDate(2025, 3, 1), {QStringLiteral("第一条"), {}});
        ADD_FAILURE() << "the memo was written";
    } catch (const FileError &refused) {
        EXPECT_TRUE(refused.message().contains(QStringLiteral("无法使用测试数据目录"))) << refused.message().toStdString();
    }
    UserDefaults::standard()->setValue(QStringLiteral("selectedColorTheme"), QStringLiteral("ink"));
    EXPECT_EQ(temporary.files(), QStringList()) << "nothing reached the folder the link leads to";
}

TEST_F(ZaveloAppTest, NormalRootLoadsItsConfigurationAndBuildsTheWatcher)
{
    temporary.write(QStringLiteral("_config/ai-config.yaml"), aiFileWithKey);
    temporary.write(QStringLiteral("_config/display-config.yaml"), QByteArray("tagFontSize: 13\nbodyFontSize: 17\n"));
    userSecrets.values.insert(QStringLiteral("Zavelo.feishuAppSecret"), QStringLiteral("fs"));

    ZaveloApp app(DiskPaths(temporary.path()), false, &userSecrets);
    QSignalSpy changed(&app, &ZaveloApp::configurationChanged);

    EXPECT_FALSE(app.isUnitTesting());
    EXPECT_NE(app.dataDirWatcher(), nullptr);
    EXPECT_EQ(app.configuration().aiConfig.apiKey, QStringLiteral("sk-from-file"));
    EXPECT_EQ(app.configuration().displayConfig.bodyFontSize, 17);
    // The secrets come from the store in the background, and their arrival is announced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.configuration().feishuConfig.appSecret == QStringLiteral("fs"); }, 10000));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !temporary.read(QStringLiteral("_config/ai-config.yaml")).contains("sk-from-file"); }, 10000));
    EXPECT_EQ(userSecrets.values.value(QStringLiteral("Zavelo.aiAPIKey")), QStringLiteral("sk-from-file"));
    EXPECT_EQ(app.configuration().aiConfig.apiKey, QStringLiteral("sk-from-file"));
}

// A write cut by the end of the process leaves its temporary file: it goes as soon as the
// next application holds the root, long before the start-up maintenance (which waits for
// the first timeline), in a day folder and among the drafts alike. A temporary file this
// process is writing stays.
TEST_F(ZaveloAppTest, TemporaryFilesOfCutWritesGoAtOnceWhileTheProcessesOwnStay)
{
    const QString inDay = QStringLiteral("2024-03-05/.zavelo-0123456789abcdef.tmp");
    const QString inDrafts = QStringLiteral(".drafts/.zavelo-fedcba9876543210.tmp");
    const QString ownName = QStringLiteral(".zavelo-00000000000000aa.tmp");
    temporary.write(inDay, QByteArray("half a memo"));
    temporary.write(inDrafts, QByteArray("half a draft"));
    const ScratchClaim writing(ownName);
    temporary.write(QStringLiteral(".drafts/") + ownName, QByteArray("a draft on its way"));
    {
        ZaveloApp app(DiskPaths(temporary.path()), false, &userSecrets);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !temporary.exists(inDay) && !temporary.exists(inDrafts); }, 10000));
        EXPECT_EQ(app.startup().state(), StartupCoordinator::State::waitingForContent);
    }
    EXPECT_TRUE(temporary.exists(QStringLiteral(".drafts/") + ownName));
}

// A restore cut between its two moves leaves no data root: the journal from before it lies
// in its rescue folder, the restored one in its staging folder. The next start puts the
// journal back before anything makes an empty root in its place, and says so in the window.
TEST_F(ZaveloAppTest, AStartPutsBackTheJournalARestoreCutBetweenItsMovesLeftAndSaysSo)
{
    const QString id = QStringLiteral("00000000-0000-0000-0000-00000000000A");
    const QDate day(2024, 3, 5);
    DayStore(DiskPaths(temporary.filePath(QStringLiteral(".zavelo-rescue-") + id)))
        .createMemo(day, {QStringLiteral("恢复之前写的"), {}});
    DayStore(DiskPaths(temporary.filePath(QStringLiteral(".zavelo-staging-") + id)))
        .createMemo(day, {QStringLiteral("备份里的"), {}});
    temporary.write(QStringLiteral(".zavelo-staging-") + id + QStringLiteral(".lock"), QByteArray());
    const HomeOverride home(temporary.path());

    ZaveloApp app(DataRootChoice().paths(), false, &userSecrets);
    const QList<Memo> memos = app.dayStore().listMemos(day);
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos.first().body, QStringLiteral("恢复之前写的"));
    const std::optional<QString> told = app.viewModel().lastSuccess();
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->contains(QStringLiteral("恢复没有完成"))) << told->toStdString();
}

// A Secret Service that never answers, as while its unlock prompt waits: the application is
// built at once with the key its file holds, keeps it in the file, and its quit abandons the
// calls still waiting rather than waiting for them.
TEST_F(ZaveloAppTest, ASilentSecretStoreHoldsUpNeitherTheStartNorTheQuit)
{
    temporary.write(QStringLiteral("_config/ai-config.yaml"), aiFileWithKey);
    userSecrets.hold();
    {
        ZaveloApp app(DiskPaths(temporary.path()), false, &userSecrets);
        EXPECT_EQ(app.configuration().aiConfig.apiKey, QStringLiteral("sk-from-file"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return userSecrets.isHoldingACall(); }, 10000));

        AppConfiguration edited = app.configuration();
        edited.aiConfig.model = QStringLiteral("deepseek-reasoner");
        edited.aiConfig.apiKey = QStringLiteral("sk-typed");
        app.setConfiguration(edited);
        app.saveAllConfigs();
    }
    const QByteArray file = temporary.read(QStringLiteral("_config/ai-config.yaml"));
    EXPECT_TRUE(file.contains("sk-from-file")) << "the key leaves its file only once the store has it";
    EXPECT_FALSE(file.contains("sk-typed")) << "no plain-text fallback";
    EXPECT_TRUE(file.contains("deepseek-reasoner")) << "the settings saved last reached the disk";
    EXPECT_TRUE(userSecrets.values.isEmpty());

    // The key typed was lost with the quit: the next start says so, once.
    FakeSecretStore nextSecrets;
    ZaveloApp next(DiskPaths(temporary.path()), false, &nextSecrets);
    const std::optional<QString> told = next.viewModel().lastError();
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->contains(QStringLiteral("AI 服务的 API Key"))) << told->toStdString();
    EXPECT_FALSE(told->contains(QStringLiteral("sk-"))) << "never the secret itself";
}

TEST_F(ZaveloAppTest, DayViewModelIsBuiltOnceOnFirstUseOverTheApplicationsStoresAndTakesSavedSpeechSettings)
{
    int built = 0;
    ZaveloApp app(DiskPaths(temporary.filePath(QStringLiteral("Zavelo-TestHost-8"))), true, &userSecrets, [&] {
        ++built;
        return DayViewModel::Environment::standard();
    });
    EXPECT_EQ(built, 0) << "nothing before the window asks for it";
    DayViewModel &model = app.viewModel();
    EXPECT_EQ(&app.viewModel(), &model);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(model.searchIndex(), &app.searchIndex());
    EXPECT_EQ(model.paths().rootPath(), app.paths().rootPath());

    AppConfiguration edited = app.configuration();
    edited.ttsConfig.speedRatio = 1.25;
    edited.ttsConfig.voiceType = QStringLiteral("zh_male_test");
    app.setConfiguration(edited);
    EXPECT_EQ(model.ttsConfig(), TTSConfig::defaultConfig()) << "settings reach the view model when saved";
    app.saveAllConfigs();
    EXPECT_EQ(model.ttsConfig(), edited.ttsConfig);
}

TEST_F(ZaveloAppTest, StartupJobsRunOncePerArmingOnlyOnTheUsersRootOutsideMaintenance)
{
    using State = StartupCoordinator::State;
    {
        ZaveloApp testRoot(DiskPaths(temporary.filePath(QStringLiteral("Zavelo-TestHost-7"))), true, &userSecrets);
        testRoot.startMaintenance(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(testRoot.startup().state(), State::waitingForContent) << "no start-up job on a test root";
    }
    usePrivateUserDefaults();

    const TempRoot userRoot;
    userRoot.write(QStringLiteral("2024-05-01/lost.m4a"), QByteArray("m4a")); // a recording without its memo
    ZaveloApp app(DiskPaths(userRoot.path()), false, &userSecrets);
    QStringList toasts;
    QObject::connect(&app, &ZaveloApp::orphanRecordingsRestored, &app,
                     [&](const QString &toast) { toasts.append(toast); });
    app.setDataMaintenance(true);
    app.startMaintenance(true);
    EXPECT_EQ(app.startup().state(), State::waitingForContent) << "nothing starts while a restore runs";
    app.setDataMaintenance(false);
    DayViewModel &model = app.viewModel();
    model.loadAllMemos();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasLoadedInitialTimeline(); }, 10000));
    EXPECT_TRUE(model.allMemos().isEmpty());

    app.startMaintenance(false);
    EXPECT_EQ(app.startup().state(), State::waitingForContent) << "the first timeline has not loaded yet";
    app.startMaintenance(true);
    EXPECT_EQ(app.startup().state(), State::running);
    // Hooks the window sets after the jobs were handed over are the ones used.
    int dateIndexRefreshes = 0;
    app.setContentHooks({[&] {
                             ++dateIndexRefreshes;
                             return QtFuture::makeReadyFuture();
                         }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.startup().state() == State::completed; }, 60000));
    app.startMaintenance(true);
    EXPECT_EQ(app.startup().state(), State::completed) << "the jobs ran once";
    EXPECT_EQ(app.backupManager().listBackups().size(), 1) << "the clean-up's backup is recent enough for job 3";
    EXPECT_EQ(toasts, QStringList{QStringLiteral("自动恢复 1 段录音，已挂在「语音」标签下")});
    EXPECT_EQ(dateIndexRefreshes, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.allMemos().size() == 1; }, 10000))
        << "the restored recording's memo reaches the timeline the maintenance refreshed";
}

TEST_F(ZaveloAppTest, ASecondInstanceOnTheSameRootIsRefusedBeforeItWritesAnything)
{
    const struct {
        const char *what;
        QString root;
        bool isTestRoot;
    } cases[] = {
        {"user's root", temporary.filePath(QStringLiteral("ZaveloData")), false},
        {"test root", temporary.filePath(QStringLiteral("Zavelo-UIFixture-twice")), true},
    };
    // A test root is locked once it exists, as a fixture a UI test has seeded.
    QDir().mkpath(cases[0].root);
    QDir().mkpath(cases[1].root);
    const auto picture = [&] {
        QMap<QString, QByteArray> files;
        for (const QString &file : temporary.files())
            files.insert(file, temporary.read(file));
        return files;
    };
    for (const auto &c : cases) {
        auto first = std::make_unique<ZaveloApp>(DiskPaths(c.root), c.isTestRoot, &userSecrets);
        const QMap<QString, QByteArray> before = picture();
        try {
            ZaveloApp second(DiskPaths(c.root), c.isTestRoot, &userSecrets);
            ADD_FAILURE() << c.what << ": a second instance was built";
        } catch (const DataRootLock::Held &held) {
            EXPECT_EQ(held.message(), QStringLiteral("Zavelo 已在运行")) << c.what;
        }
        EXPECT_EQ(picture(), before) << c.what;
        first.reset();
        EXPECT_NO_THROW(ZaveloApp(DiskPaths(c.root), c.isTestRoot, &userSecrets)) << c.what << ": the quit released the root";
    }
}

TEST_F(ZaveloAppTest, TheApplicationsVersionReachesTheBackupManifest)
{
    const QString earlier = QCoreApplication::applicationVersion();
    ZaveloApp::describeApplication();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$")).match(ZaveloApp::version()).hasMatch())
        << ZaveloApp::version().toStdString();
    ZaveloApp app(DiskPaths(temporary.path()), false, &userSecrets);
    app.backupManager().backup();
    const QList<BackupFile> archives = app.backupManager().listBackups();
    ASSERT_EQ(archives.size(), 1);
    const BackupManifest manifest =
        app.backupManager().readManifest(app.backupManager().backupsDir() + QLatin1Char('/') + archives.first().name);
    EXPECT_EQ(manifest.appVersion, ZaveloApp::version());
    QCoreApplication::setApplicationVersion(earlier);
}

// The version the application names itself by is the installed folder's, which an update
// sets; without a text there, the build's own.
TEST_F(ZaveloAppTest, TheVersionIsTheInstalledFoldersOwn)
{
    const QString built = ZaveloApp::versionOf(std::nullopt);
    const struct {
        const char *what;
        std::optional<QJsonObject> info;
        QString version;
    } cases[] = {
        {"installed", QJsonObject{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("4.4.1")}},
         QStringLiteral("4.4.1")},
        {"no key", QJsonObject{{QStringLiteral("CFBundleVersion"), QStringLiteral("57")}}, built},
        {"not text", QJsonObject{{QStringLiteral("CFBundleShortVersionString"), 4}}, built},
        {"no folder", std::nullopt, built},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZaveloApp::versionOf(c.info), c.version) << c.what;
    EXPECT_NE(built, QStringLiteral("4.4.1"));
}

TEST_F(ZaveloAppTest, QuittingDuringTheStartupMaintenanceWaitsForItsBackgroundWork)
{
    for (int i = 0; i < 200; ++i)
        temporary.write(QStringLiteral("2024-05-01/rec-%1.m4a").arg(i, 3, 10, QLatin1Char('0')), QByteArray("m4a"));
    UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, true);
    auto app = std::make_unique<ZaveloApp>(DiskPaths(temporary.path()), false, &userSecrets);
    app->startMaintenance(true);
    // Quit while the maintenance thread is turning the recordings into memos.
    ASSERT_TRUE(QTest::qWaitFor([&] { return temporary.exists(QStringLiteral("2024-05-01/002.md")); }, 60000));
    app.reset();
    const qsizetype restored = DayStore(DiskPaths(temporary.path())).listMemos(QDate(2024, 5, 1)).size();
    EXPECT_LT(restored, 200) << "the cancellation stopped the maintenance";
}

// A quit stops the start-up run at once, before anything is torn down: its job sees the
// stop at its next step.
TEST_F(ZaveloAppTest, AQuitCancelsTheStartupRunAndStopsItsBackgroundWork)
{
    const ProcessStopGuard quits;
    for (int i = 0; i < 200; ++i)
        temporary.write(QStringLiteral("2024-05-01/rec-%1.m4a").arg(i, 3, 10, QLatin1Char('0')), QByteArray("m4a"));
    UserDefaults::standard()->setValue(StartupMaintenance::didCleanColorSpansKey, true);
    ZaveloApp app(DiskPaths(temporary.path()), false, &userSecrets);
    app.startMaintenance(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return temporary.exists(QStringLiteral("2024-05-01/002.md")); }, 60000));

    ProcessStop::shared().request();
    EXPECT_EQ(app.startup().state(), StartupCoordinator::State::cancelled);
    StartupCoordinator::waitForBackgroundWork();
    EXPECT_LT(DayStore(DiskPaths(temporary.path())).listMemos(QDate(2024, 5, 1)).size(), 200);
}

// The quit of the real application leaves the index and the timelines to the process's
// exit; the write the user queued last still lands, and the memo before it is untouched.
TEST_F(ZaveloAppTest, QuittingForTheProcessExitStillWaitsForTheQueuedWrite)
{
    const QDate today = QDate::currentDate();
    StorageTestKit::put(temporary, today, StorageTestKit::memo(1, QStringLiteral("already here")));
    auto app = std::make_unique<ZaveloApp>(DiskPaths(temporary.path()), false, &userSecrets);
    DayViewModel &model = app->viewModel();
    model.loadAllMemos();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasLoadedInitialTimeline(); }, 10000));
    app->searchIndex().warmUp().waitForFinished();
    ASSERT_EQ(app->searchIndex().allMemoEntries().size(), 1);

    DayViewModel::CompleteMemo content;
    content.body = QStringLiteral("written while quitting");
    content.date = today;
    content.fallbackDate = today;
    model.createCompleteMemo(content);
    app->leaveDataToProcessExit();
    app.reset();

    const QList<Memo> onDisk = DayStore(DiskPaths(temporary.path())).listMemos(today);
    ASSERT_EQ(onDisk.size(), 2);
    QStringList bodies;
    for (const Memo &memo : onDisk)
        bodies.append(memo.body);
    bodies.sort();
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("already here"), QStringLiteral("written while quitting")}));
}

// The drafts still queued as the window closed are on the disk once the application object
// is gone, while everything their writes use is still there, rather than left to the exit.
TEST_F(ZaveloAppTest, TheDraftsQueuedLastAreOnTheDiskOnceTheApplicationIsGone)
{
    const QDate day(2025, 3, 9);
    constexpr int count = 20;
    auto app = std::make_unique<ZaveloApp>(DiskPaths(temporary.path()), false, &userSecrets);
    const DraftStore drafts(app->paths());
    {
        // Held as a busy disk holds them, so they are all still queued at the quit.
        const QueueHold busyDisk([](std::function<void()> job) { DraftWriteQueue::shared().submit(std::move(job)); });
        NumberedFocusDrafts::queue(drafts, day, count);
    }
    app->leaveDataToProcessExit();
    app.reset();

    QStringList missing;
    for (int number = 1; number <= count; ++number) {
        const QString name = DraftStore::focusDraftFileName(day, number, NumberedFocusDrafts::memoId(number));
        if (!temporary.exists(QStringLiteral(".drafts/") + name))
            missing.append(name);
    }
    EXPECT_EQ(missing, QStringList());
}

// Against a real Secret Service: a private gnome-keyring (scripts/with-secret-service.sh).
TEST_F(ZaveloAppTest, NormalRootMovesAFileSecretIntoTheSecretService)
{
    if (qEnvironmentVariable("ZAVELO_TEST_SECRET_SERVICE") != QLatin1String("1"))
        GTEST_SKIP() << "needs the private Secret Service of scripts/with-secret-service.sh";
    KeychainStore keychain(KeychainStore::defaultService);
    const QString account = KeychainStore::Account::aiAPIKey;
    ASSERT_TRUE(keychain.setString(QString(), account));
    temporary.write(QStringLiteral("_config/ai-config.yaml"), aiFileWithKey);

    {
        const ZaveloApp first(DiskPaths(temporary.path()), false);
        EXPECT_EQ(first.configuration().aiConfig.apiKey, QStringLiteral("sk-from-file"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !temporary.read(QStringLiteral("_config/ai-config.yaml")).contains("sk-from-file"); }, 30000));
    }
    EXPECT_EQ(keychain.string(account), QStringLiteral("sk-from-file"));

    const ZaveloApp second(DiskPaths(temporary.path()), false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.configuration().aiConfig.apiKey == QStringLiteral("sk-from-file"); },
                                30000))
        << "read back from the store";
    EXPECT_TRUE(keychain.setString(QString(), account));
}

// A chat request through the AI service with `config`, as a rewrite sends it: its answer, or
// "!" and the failure's text.
QString chatOutcome(const AIConfig &config)
{
    QFuture<QString> answer = AIService(config).chat(QStringLiteral("s"), QStringLiteral("u"), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 30000));
    try {
        return answer.result();
    } catch (const std::exception &) {
        return QStringLiteral("!") + ZaveloError::describe(std::current_exception());
    }
}

QByteArray customAIFile(const QString &baseURL, const QString &apiKey)
{
    return QStringLiteral("provider: custom\nmodel: m\napiKey: '%1'\nbaseURL: %2\n"
                          "features:\n  writingAssistant: true\n  beautify: true\n")
        .arg(apiKey, baseURL)
        .toUtf8();
}

// Against a real Secret Service, with two chat services on loopback: the key saved with one
// root's settings is sent only to that provider and address. A root whose settings name
// another, or a root without settings, starts with the key field empty, sends nothing, and
// a save there keeps the key for its own root; switched to that provider and address, it
// takes the key once the choice is made, never while the address is being typed.
TEST_F(ZaveloAppTest, AnAIKeyIsSentOnlyToTheProviderAndAddressItWasSavedFor)
{
    if (qEnvironmentVariable("ZAVELO_TEST_SECRET_SERVICE") != QLatin1String("1"))
        GTEST_SKIP() << "needs the private Secret Service of scripts/with-secret-service.sh";
    KeychainStore keychain(KeychainStore::defaultService);
    const QString account = KeychainStore::Account::aiAPIKey;
    ASSERT_TRUE(keychain.setString(QString(), account));
    // The secret a start reads last: once it has arrived, the AI key's answer has been taken.
    const QString lastRead = KeychainStore::Account::dedaoAPIKey;
    ASSERT_TRUE(keychain.setString(QStringLiteral("dd"), lastRead));
    const auto started = [](const ZaveloApp &app) {
        return QTest::qWaitFor([&] { return app.configuration().dedaoConfig.apiKey == QStringLiteral("dd"); }, 30000);
    };
    LoopbackHttpServer chosen;
    LoopbackHttpServer other;
    for (LoopbackHttpServer *service : {&chosen, &other})
        service->answer(200, R"({"choices":[{"message":{"role":"assistant","content":"OK"}}]})");
    const TempRoot first;
    const TempRoot second;
    const TempRoot withoutSettings;
    first.write(QStringLiteral("_config/ai-config.yaml"), customAIFile(chosen.url(), QStringLiteral("sk-chosen")));
    second.write(QStringLiteral("_config/ai-config.yaml"), customAIFile(other.url(), QString()));
    {
        const ZaveloApp app(DiskPaths(first.path()), false);
        ASSERT_TRUE(started(app));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !first.read(QStringLiteral("_config/ai-config.yaml")).contains("sk-chosen"); }, 30000))
            << "the key moved into the Secret Service";
    }

    for (const TempRoot *root : {&second, &withoutSettings}) {
        ZaveloApp app(DiskPaths(root->path()), false);
        ASSERT_TRUE(started(app));
        EXPECT_EQ(app.configuration().aiConfig.apiKey, QString());
        EXPECT_EQ(chatOutcome(app.configuration().aiConfig), QStringLiteral("!AI 未配置，请在设置中填写 API Key"));
        app.saveAllConfigs();
    }
    EXPECT_TRUE(other.requests().isEmpty());
    EXPECT_EQ(keychain.string(account), QStringLiteral("sk-chosen"));

    {
        const ZaveloApp app(DiskPaths(first.path()), false);
        ASSERT_TRUE(started(app));
        EXPECT_EQ(chatOutcome(app.configuration().aiConfig), QStringLiteral("OK"));
    }
    ASSERT_EQ(chosen.requests().size(), 1);
    EXPECT_EQ(chosen.requests().first().headers.value("authorization"), QByteArray("Bearer sk-chosen"));

    {
        // The second root: an address typed one character at a time on past the key's own
        // takes nothing, even once chosen; the key's own address, once chosen, brings the
        // key in.
        ZaveloApp app(DiskPaths(second.path()), false);
        ASSERT_TRUE(started(app));
        ASSERT_EQ(app.configuration().aiConfig.apiKey, QString());
        AppConfiguration typing = app.configuration();
        const QString typedPast = chosen.url(QStringLiteral("/x"));
        for (qsizetype length = 1; length <= typedPast.size(); ++length) {
            typing.aiConfig.baseURL = typedPast.left(length);
            app.setConfiguration(typing);
            EXPECT_EQ(app.configuration().aiConfig.apiKey, QString()) << typedPast.left(length).toStdString();
        }
        app.takeSecretsOfScope();
        EXPECT_EQ(app.configuration().aiConfig.apiKey, QString());
        EXPECT_EQ(chatOutcome(app.configuration().aiConfig), QStringLiteral("!AI 未配置，请在设置中填写 API Key"));

        AppConfiguration switched = app.configuration();
        switched.aiConfig.baseURL = chosen.url();
        app.setConfiguration(switched);
        app.takeSecretsOfScope();
        EXPECT_EQ(app.configuration().aiConfig.apiKey, QStringLiteral("sk-chosen"));
        EXPECT_EQ(chatOutcome(app.configuration().aiConfig), QStringLiteral("OK"));
    }
    ASSERT_EQ(chosen.requests().size(), 2);
    EXPECT_EQ(chosen.requests().last().headers.value("authorization"), QByteArray("Bearer sk-chosen"));
    EXPECT_TRUE(other.requests().isEmpty());
    EXPECT_TRUE(keychain.setString(QString(), account));
    EXPECT_TRUE(keychain.setString(QString(), lastRead));
}

} // namespace
