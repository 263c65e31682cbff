/*
 * Checks that keyboard input goes where it belongs when the settings sheet's buttons switch
 * themselves off during their work or are clicked while a field has the focus. The fixture runs a
 * real application object on a temporary folder and gives each tab services whose work stays
 * pending until the test ends it. Table rows say how to open a page, which button to press and how
 * to finish its work, and shared helpers perform the key presses. settledState() turns settings,
 * secrets and start counters into one text, so that a stray key shows up as a difference.
 */
#include "AI/AIError.h"
#include "AI/SpeechSynthesisError.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/KeychainStore.h"
#include "Core/Yaml/YamlWriter.h"
#include "DesignSystem/DSButton.h"
#include "Import/Dedao/Views/DedaoSyncSection.h"
#include "Settings/AiSettingsModel.h"
#include "Settings/AiTab.h"
#include "Settings/AppearanceTab.h"
#include "Settings/BackupRestoreModel.h"
#include "Settings/DataSafetyTab.h"
#include "Settings/FeishuTab.h"
#include "Settings/HealthCheckModel.h"
#include "Settings/ImportTab.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSaveScheduler.h"
#include "Settings/SettingsSheet.h"
#include "Settings/UpdatePanel.h"
#include "Settings/VoicePanel.h"
#include "Settings/VoiceTestModel.h"
#include "Shell/UpdateService.h"
#include "Shell/ZaveloApp.h"
#include "support/ClickedButtons.h"
#include "support/FakeAudioPlaybackEngine.h"
#include "support/FakeSecretStore.h"
#include "support/HeldExecutor.h"
#include "support/ManualScheduler.h"
#include "support/PrivateUserDefaults.h"
#include "support/SelfTurningButtons.h"
#include "support/TempRoot.h"
#include "updater/UpdateJsonKit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// One call of a service at a time, held until the test settles it.
template <typename T>
struct Held {
    // The promise of the latest call. A new start() replaces it, so an earlier call can no longer
    // be settled from here.
    std::shared_ptr<QPromise<T>> running;
    int started = 0;

    // The promise is marked as started before its future is handed out, so the page sees running
    // work until finish() or fail() is called.
    QFuture<T> start()
    {
        ++started;
        running = std::make_shared<QPromise<T>>();
        running->start();
        return running->future();
    }
    // Needs an earlier start(), because running is null until then. The event pass at the end
    // delivers the future's notifications, so the page has reacted by the time this returns.
    void finish(const T &value)
    {
        running->addResult(value);
        running->finish();
        QCoreApplication::processEvents();
    }
    // Ends the call with an exception in place of a value. The error is stored under its own type,
    // so the code reading the future can catch exactly that type.
    template <typename Error>
    void fail(const Error &error)
    {
        running->setException(std::make_exception_ptr(error));
        running->finish();
        QCoreApplication::processEvents();
    }
};

// A backup's step before compression, held until the test opens it; it lets every backup
// through until closed.
class BackupGate {
public:
    // Remembers how many backups have entered so far, which lets waitForEntry() react to a later
    // one only. With one backup already through, both counts are 1 and the wait ends when
    // m_entered reaches 2.
    void close()
    {
        m_closed = true;
        m_failing = false;
        m_enteredBeforeClose = m_entered;
    }
    // Waits until the backup asked for since close() has reached the gate: it runs on a
    // worker, so counted at once it might count before it or after it.
    bool waitForEntry() const
    {
        return QTest::qWaitFor([this] { return m_entered > m_enteredBeforeClose; }, 20000);
    }
    // Lets the held backup go on, or fail.
    void open(bool failing)
    {
        // The failing flag is set before the release because the held worker reads it as soon as
        // it gets the permit. Call this after waitForEntry(): if no backup were waiting, the
        // permit would be left over and would let the next closed backup straight through.
        m_failing = failing;
        m_closed = false;
        m_release.release();
    }
    // Runs on the backup's worker. The entry is counted before the wait, so the test can tell that
    // a backup is being held, and the wait gives up with an exception after 20 seconds instead of
    // blocking the worker for good. A failing gate throws as a full disk would, and it stays
    // failing until the next close() or open().
    void pass()
    {
        ++m_entered;
        if (m_closed && !m_release.tryAcquire(1, 20000))
            throw std::runtime_error("held too long");
        if (m_failing)
            throw std::runtime_error("磁盘已满");
    }
    int entered() const { return m_entered; }

private:
    // The flags and the entry count are shared between the test's thread and the worker, hence
    // atomic. m_enteredBeforeClose is a plain int because just the test's thread touches it.
    std::atomic<bool> m_closed = false;
    std::atomic<bool> m_failing = false;
    std::atomic<int> m_entered = 0;
    int m_enteredBeforeClose = 0;
    QSemaphore m_release;
};

// The installer the update hands over to, running until the test ends it.
struct HeldInstaller : RunningApp {
    // Points to the fixture's installerGone, so the test ends this process by setting a flag it
    // owns; the fixture has to outlive the installer.
    bool *gone;
    explicit HeldInstaller(bool *flag) : gone(flag) {}
    qint64 pid() const override { return 4321; }
    std::optional<QString> bundlePath() const override { return std::nullopt; }
    std::optional<QString> bundleIdentifier() const override { return std::nullopt; }
    bool isFinishedLaunching() const override { return true; }
    bool isTerminated() const override { return *gone; }
    void terminate() override {}
};

// The settings sheet over the application and a secret store holding every credential, each
// tab's work held by the test: the import tab's services, the Dedao sync, the AI, voice and
// Feishu tests, the update check and install, the health check, the backups and the restore.
class SettingsSelfTurningButtonsTest : public ::testing::Test {
protected:
    SettingsSelfTurningButtonsTest()
    {
        usePrivateUserDefaults();
        secrets.values.insert(KeychainStore::Account::aiAPIKey, QStringLiteral("sk-kept"));
        // The stored scope names the same provider and base URL as the AI configuration written
        // below, so the key belongs to the configuration that the application loads.
        secrets.scopes.insert(KeychainStore::Account::aiAPIKey, QStringLiteral("deepseek http://127.0.0.1:7"));
        secrets.values.insert(KeychainStore::Account::ttsAppID, QStringLiteral("tts-app"));
        secrets.values.insert(KeychainStore::Account::ttsAPIKey, QStringLiteral("tts-key"));
        secrets.values.insert(KeychainStore::Account::feishuAppSecret, QStringLiteral("fs-kept"));
        // Read last at start: once it has arrived, the others have been taken.
        secrets.values.insert(KeychainStore::Account::dedaoAPIKey, QStringLiteral("gk_live_kept"));
        root.write(QStringLiteral("_config/ai-config.yaml"),
                   QByteArray("provider: deepseek\nmodel: m\napiKey: ''\nbaseURL: http://127.0.0.1:7\n"
                              "features:\n  writingAssistant: true\n  beautify: true\n"));
        root.write(QStringLiteral("_config/feishu-config.yaml"),
                   QByteArray("appId: cli_feishu\nappSecret: ''\nenabled: false\nallowedOpenID: ou_1\n"));
        root.write(QStringLiteral("_config/dedao-config.yaml"), QByteArray("clientId: cli_test\napiKey: ''\n"));
        // Built last, because it reads the files and the secret store at start; both must be
        // complete by now.
        app.emplace(DiskPaths(root.path()), false, &secrets);
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return app->configuration().dedaoConfig.apiKey == QStringLiteral("gk_live_kept"); }, 10000));
        // The saver belongs to the fixture and not to a sheet, so it survives each reopening. It
        // runs on the manual clock, which means its delay passes only when the test advances the
        // time.
        saves.emplace(
            [this] {
                ++saved;
                app->saveAllConfigs();
            },
            clock.scheduler());
        // One archive has to exist from the beginning, since the restore row picks the first entry
        // of the backup list. The gate is still open, so this call is not held.
        backups.backup();
    }
    ~SettingsSelfTurningButtonsTest() override
    {
        // The sheet's pages point to the update service and the application, so the sheet goes
        // first. After a test that has already reset all three, these calls do nothing.
        sheet.reset();
        updates.reset();
        app.reset();
        usePrivateUserDefaults();
    }

    // Builds a new update service over the same folder, with build 11 as the running one and its
    // checks held in updateChecks. openOn() calls this for each sheet, after the old sheet is
    // gone, so an update found earlier is not carried over in memory.
    void makeUpdates()
    {
        UpdateService::Environment environment;
        environment.currentBuild = [] { return qint64(11); };
        environment.bundlePath = [] { return std::optional<QString>(QStringLiteral("/opt/Zavelo")); };
        environment.environmentVariable = [](const char *) { return QString(); };
        environment.launchHelper = [this](const QString &, const QString &) -> std::unique_ptr<RunningApp> {
            ++installsStarted;
            installerGone = false;
            return std::make_unique<HeldInstaller>(&installerGone);
        };
        environment.executor = &updateChecks;
        environment.scheduler = clock.scheduler();
        // A fixed start plus the time the test has advanced, so the service's dates agree with its
        // timers, which run on the same clock.
        environment.now = [this] {
            return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addMSecs(clock.now().count());
        };
        updates = std::make_unique<UpdateService>(DiskPaths(root.path()), std::move(environment));
    }
    // A package of a newer build in the update folder, found by the next check.
    void offerUpdate()
    {
        // Build 12 is one above the 11 that currentBuild reports, which is what makes this package
        // count as newer.
        const QJsonObject manifest{{QStringLiteral("version"), QStringLiteral("5.0.0")},
                                   {QStringLiteral("build"), 12},
                                   {QStringLiteral("createdAt"), QStringLiteral("2026-03-01T08:00:00Z")},
                                   {QStringLiteral("notes"), QStringLiteral("说明")}};
        root.write(QStringLiteral(".updates/update.json"), UpdateJsonKit::encode(manifest));
        root.write(QStringLiteral(".updates/Zavelo.app.zip"), QByteArrayLiteral("zip"));
    }
    void runUpdateChecks()
    {
        // Runs the checks held so far, then lets their results reach the panel through the event
        // loop.
        updateChecks.runAll();
        QCoreApplication::processEvents();
    }

    ImportTab::Services importServices()
    {
        ImportTab::Services services;
        services.runs.previewFlomo = [this](const QString &path) {
            previewed.append(path);
            return ImportPreviewSummary{QStringLiteral("flomo.zip"), 2, 2, 0, 1, QStringLiteral("2024-03-01")};
        };
        services.runs.previewNotes = [this](const QString &folder) {
            previewed.append(folder);
            return ImportPreviewSummary{QStringLiteral("备忘录"), 2, 2, 0, 0, QStringLiteral("2024-03-01")};
        };
        services.runs.importFlomo = [this](const QString &) { return flomoImport.start(); };
        services.runs.importNotes = [this](ImportRunModel::Progress) { return notesImport.start(); };
        services.runs.clearImportedNotes = [this] { return clearing.start(); };
        // The preview functions above return a result immediately; it is this executor that keeps
        // them waiting until the test runs it. The imports, the removal and the undos are held by
        // their futures instead.
        services.runs.executor = &previews;
        // Both undos share one count and one undo, so undoCount and undo stand for whichever
        // button the row has pressed.
        auto counting = [this] { return undoCount.start(); };
        auto undoing = [this] { return undo.start(); };
        services.undos = {counting, undoing, counting, undoing};
        services.syncDedao = [this](DedaoSyncSection::ProgressHandler) { return sync.start(); };
        // Replies within the click itself, so choosing a file leads straight into the preview
        // without a dialog in between.
        services.pickFile = [this](QWidget *, std::function<void(const QString &)> chosen) {
            ++filesPicked;
            chosen(QStringLiteral("/exports/flomo.zip"));
        };
        return services;
    }

    // A new sheet over the application, shown and active, on `tab`.
    void openOn(SettingsTab tab)
    {
        // The old sheet must be gone before makeUpdates() replaces the service that its data
        // safety page points to.
        sheet.reset();
        makeUpdates();
        SettingsModel::Services services;
        // The closures below hold a reference to the application inside the optional, so a sheet
        // has to be reset before app is.
        ZaveloApp &application = *app;
        services.configuration = [&application] { return application.configuration(); };
        services.setConfiguration = [&application](const AppConfiguration &c) { application.setConfiguration(c); };
        services.takeSecretsOfScope = [&application] { application.takeSecretsOfScope(); };
        services.saves = &*saves;
        services.isInstalling = [this] { return updates->isInstalling(); };
        services.refreshAvailableUpdate = [] {};
        auto *model = new SettingsModel(std::move(services));
        // The health model, like the backup model further down, is a child of the settings model
        // and is deleted with it.
        auto *health = new HealthCheckModel(HealthCheckModel::Services{DiskPaths(root.path()), &backups}, model);
        QObject::connect(health, &HealthCheckModel::changed, model, [this, health] {
            // The signal also arrives when no check is running, so just the notifications during a
            // check are counted. A second check started by a stray key would raise the number.
            if (health->isChecking())
                ++healthChecks;
        });
        BackupRestoreModel::Services backupServices;
        backupServices.backups = &backups;
        backupServices.onMaintenance = [](bool) {};
        backupServices.rebuildIndex = [] {};
        backupServices.isFrozen = [this] { return DataWriteCoordinator::shared(root.path()).isFrozen(); };
        auto *backupModel = new BackupRestoreModel(std::move(backupServices), model);
        // Passes the restore's state on to the settings model, which refuses tab changes and
        // dismissal for as long as it lasts.
        QObject::connect(backupModel, &BackupRestoreModel::restoringChanged, model, &SettingsModel::setRestoring);

        QHash<SettingsTab, SettingsSheet::PageFactory> pages;
        pages.insert(SettingsTab::appearance, [model](QWidget *parent) {
            return new AppearanceTab(
                *model, [](DS::Theme) {}, parent);
        });
        pages.insert(SettingsTab::ai, [this](QWidget *parent) -> QWidget * {
            // The model is looked up through the parent's window, so this factory works only with
            // a parent that is already inside the sheet.
            SettingsModel &settings = qobject_cast<SettingsSheet *>(parent->window())->model();
            auto *ai = new AiSettingsModel(settings, [this](const AIConfig &) { return aiTest.start(); });
            auto *voice = new VoiceTestModel(
                settings, [this](const TTSConfig &, const QString &) { return voiceTest.start(); }, engine);
            auto *page = new AiTab(*ai, new VoicePanel(*voice), parent);
            // The page takes references to both models and therefore has to be created after them;
            // making them its children afterwards ties their lifetime to the page.
            ai->setParent(page);
            voice->setParent(page);
            return page;
        });
        FeishuSettingsModel::Bridge bridge;
        bridge.setStatusObserver = [](const auto &) {};
        bridge.testConnection = [this] { return feishuTest.start(); };
        // Gives the Feishu page a way to write a pending save at once, without waiting for the
        // delay.
        pages.insert(SettingsTab::feishu, FeishuTab::sheetPage(bridge, [this] { saves->flushPending(); }));
        pages.insert(SettingsTab::importData, ImportTab::sheetPage(importServices()));
        pages.insert(SettingsTab::dataSafety, [this, health, backupModel](QWidget *parent) {
            DataSafetyTab::Services page;
            page.updates = updates.get();
            page.versionLabel = QStringLiteral("4.3.0 (11)");
            page.health = health;
            page.backups = backupModel;
            // Takes the place of the file chooser and returns the first listed backup. The list
            // must not be empty, which the backup made in the constructor ensures.
            page.chooseArchive = [this](QWidget *) {
                ++archivesChosen;
                return QDir(backups.backupsDir()).filePath(backups.listBackups().first().name);
            };
            page.openFolder = [](const QString &) {};
            page.reveal = [](const QString &) {};
            // Quitting does nothing here, so the installation row can run to its end without
            // stopping the test process.
            page.quit = [] {};
            return new DataSafetyTab(std::move(page), parent);
        });
        sheet = std::make_unique<SettingsSheet>(model, pages);
        // The receiving object is the context of each connection, so a connection ends when its
        // receiver is deleted, although the application lives on through many sheets.
        QObject::connect(&*app, &ZaveloApp::configurationChanged, model, &SettingsModel::configurationChanged);
        QObject::connect(updates.get(), &UpdateService::changed, sheet.get(), [this] { sheet->updateEnabled(); });
        sheet->show();
        sheet->activateWindow();
        // Keyboard focus can be checked only in an active window, so this comes before the tab is
        // chosen.
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        sheet->model().selectTab(tab);
    }
    // Opens a new sheet on the tab and returns its page, or null if the page is of another type.
    // Each call destroys the previous sheet, so pointers obtained from an earlier call are no
    // longer valid.
    template <typename Page>
    Page *page(SettingsTab tab)
    {
        openOn(tab);
        return qobject_cast<Page *>(sheet->page(tab));
    }

    // The sheet's open alert with this title, once it shows, answered with `button`.
    void answer(const QString &title, const QString &button)
    {
        QMessageBox *found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Hidden boxes are skipped, because an alert that has been answered may still be a
                // child of the sheet under the same title.
                for (QMessageBox *box : sheet->findChildren<QMessageBox *>())
                    if (box->isVisible() && box->windowTitle() == title)
                        found = box;
                return found != nullptr;
            },
            20000))
            << title.toStdString();
        // A missing alert or button is recorded as a failure without ending the test, so the
        // caller's remaining steps still run.
        if (!found)
            return;
        for (QAbstractButton *choice : found->buttons())
            if (choice->text() == button) {
                choice->click();
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString();
    }

    // The application's settings and everything started, after the debounced save had its time.
    std::string settledState()
    {
        // One second is twice the 500 ms that a save waits, so a change made by a stray key has
        // been saved and counted before the text is built. Two texts are equal when the settings,
        // the secrets and the counts are.
        clock.advance(1s);
        const AppConfiguration c = app->configuration();
        const QString settings = YamlWriter::write(c.aiConfig.toYaml()) + YamlWriter::write(c.ttsConfig.toYaml())
            + YamlWriter::write(c.displayConfig.toYaml()) + YamlWriter::write(c.feishuConfig.toYaml())
            + YamlWriter::write(c.dedaoConfig.toYaml());
        // Listed apart from the YAML text, so a changed secret shows up no matter what the YAML
        // writes in its place.
        const QStringList secretsHeld{c.aiConfig.apiKey, c.ttsConfig.appid, c.ttsConfig.apiKey,
                                      c.feishuConfig.appSecret, c.dedaoConfig.apiKey};
        const QList<int> started{saved,
                                 filesPicked,
                                 int(previewed.size()),
                                 flomoImport.started,
                                 notesImport.started,
                                 clearing.started,
                                 undoCount.started,
                                 undo.started,
                                 sync.started,
                                 aiTest.started,
                                 voiceTest.started,
                                 feishuTest.started,
                                 int(updateChecks.count()),
                                 installsStarted,
                                 healthChecks,
                                 backupGate.entered(),
                                 archivesChosen};
        QString startedText;
        // The counts are joined in the order above, so a mismatch is read by position: the first
        // number is the saves, the last the archive choosers opened.
        for (const int count : started)
            startedText += QString::number(count) + QLatin1Char(' ');
        return (settings + secretsHeld.join(QLatin1Char('|')) + QLatin1Char('\n') + startedText).toStdString();
    }

    // Members are destroyed in reverse order, so the folder, the secrets and the clock come first
    // and outlast the application and the saver built on them.
    TempRoot root;
    FakeSecretStore secrets;
    ManualScheduler clock;
    std::optional<ZaveloApp> app;
    int saved = 0;
    std::optional<SettingsSaveScheduler> saves;
    FakeAudioPlaybackEngine engine;
    HeldExecutor previews;
    HeldExecutor updateChecks;
    Held<QString> flomoImport;
    Held<QString> notesImport;
    Held<QString> clearing;
    Held<int> undoCount;
    Held<ImportUndoManager::Outcome> undo;
    Held<std::optional<QString>> sync;
    Held<QString> aiTest;
    Held<QString> voiceTest;
    Held<std::pair<bool, QString>> feishuTest;
    QStringList previewed;
    int filesPicked = 0;
    int installsStarted = 0;
    bool installerGone = false;
    int healthChecks = 0;
    int archivesChosen = 0;
    BackupGate backupGate;
    // Calls the gate on each backup, so it is declared after backupGate and destroyed before it.
    BackupManager backups{root.path(), 3, [this] { backupGate.pass(); }};
    std::unique_ptr<UpdateService> updates;
    std::unique_ptr<SettingsSheet> sheet;
};

// Every button of the settings sheet that turns itself off while its work runs, gives way to
// another or ends in an alert: pressed by mouse, Space and Return, the letters, blanks and
// Returns typed meanwhile change no setting, store no secret and start nothing; Tab goes on from the button's place; the focus is back on the
// button when its work has ended, and Return in the sheet's fields presses no button. (The
// sync's fields keep "cli_test" and the key; the found update is not installed by a stray
// Space; a stray Space runs no second check or backup and opens no archive chooser.)
TEST_F(SettingsSelfTurningButtonsTest, EveryButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    const auto importTab = [this] { return page<ImportTab>(SettingsTab::importData); };
    const auto dataSafety = [this] { return page<DataSafetyTab>(SettingsTab::dataSafety); };
    // Makes a step to be run later: it refers to the held call, which is a fixture member, but
    // copies the value, which would otherwise be gone by then.
    const auto settle = [](auto &held, auto value) { return [&held, value] { held.finish(value); }; };
    // A preview confirmed with "开始导入", then the import's result.
    const auto importing = [this](Held<QString> &import) -> std::vector<std::function<void()>> {
        // Two steps, because the button waits twice, first for the preview and then for the
        // import, and each wait ends in an alert that has to be answered.
        return {[this] {
                    previews.runAll();
                    QCoreApplication::processEvents();
                    answer(QStringLiteral("导入预演"), QStringLiteral("开始导入"));
                },
                [this, &import] {
                    import.finish(QStringLiteral("已导入 2 条"));
                    answer(QStringLiteral("导入结果"), QStringLiteral("确定"));
                }};
    };
    // The count confirmed with "撤销", then the undo's result.
    const auto undoing = [this](ImportSettingsModel::Undo which, int count) -> std::vector<std::function<void()>> {
        // The undo and the count are copied, since the step runs after this helper has returned.
        // The title comes from the model, so one helper serves both the Notes and the flomo
        // confirmation.
        return {[this, which, count] {
                    undoCount.finish(count);
                    answer(ImportSettingsModel::confirmationTitle(which), QStringLiteral("撤销"));
                },
                [this] {
                    undo.finish(ImportUndoManager::Outcome{3, 0});
                    answer(QStringLiteral("导入结果"), QStringLiteral("确定"));
                }};
    };
    // In each row, open brings up the page and returns the button, confirm does what is needed
    // before the work is under way, and steps end the work one wait at a time. Members that a row
    // leaves out keep their defaults.
    const Row rows[] = {
        {.what = "选择文件... and 开始导入",
         .open = [&] { return importTab()->chooseFileButton(); },
         .steps = importing(flomoImport)},
        {.what = "导入此文件夹的笔记 and 开始导入",
         .open = [&] { return importTab()->importNotesButton(); },
         .steps = importing(notesImport)},
        {.what = "撤销最近一次备忘录导入",
         .open = [&] { return importTab()->undoNotesButton(); },
         .steps = undoing(ImportSettingsModel::Undo::notes, 3)},
        {.what = "彻底删除所有已导入备忘录",
         .open = [&] { return importTab()->clearNotesButton(); },
         .confirm = [this] { answer(QStringLiteral("彻底删除所有已导入备忘录？"), QStringLiteral("彻底删除")); },
         .steps = {[this] {
             clearing.finish(QStringLiteral("已删除 2 条"));
             answer(QStringLiteral("导入结果"), QStringLiteral("确定"));
         }}},
        {.what = "撤销所有 flomo 导入",
         .open = [&] { return importTab()->undoFlomoButton(); },
         .steps = undoing(ImportSettingsModel::Undo::flomo, 3000)},
        {.what = "开始同步",
         .open = [&] { return qobject_cast<DedaoSyncSection *>(importTab()->dedaoCard())->syncButton(); },
         .steps = {[this] {
             sync.finish(std::optional<QString>(QStringLiteral("同步完成")));
             answer(QStringLiteral("同步结果"), QStringLiteral("确定"));
         }}},
        {.what = "AI 测试连接",
         .open = [&] { return page<AiTab>(SettingsTab::ai)->testButton(); },
         .steps = {[this] { aiTest.fail(AIError::timeout()); }}},
        {.what = "测试朗读",
         .open = [&] { return page<AiTab>(SettingsTab::ai)->findChild<VoicePanel *>()->testButton(); },
         .steps = {[this] { voiceTest.fail(SpeechSynthesisError::synthesisFailed(QStringLiteral("busy"))); }}},
        {.what = "飞书 测试连接",
         .open = [&] { return page<FeishuTab>(SettingsTab::feishu)->testButton(); },
         .steps = {settle(feishuTest, std::pair<bool, QString>(false, QStringLiteral("飞书 HTTP 错误 500")))}},
        {.what = "检查更新, nothing new",
         .open = [&] { return dataSafety()->updatePanel()->checkButton(); },
         .steps = {[this] { runUpdateChecks(); }}},
        {.what = "检查更新, giving way to the package it found",
         .open =
             [&] {
                 // The package is in place before the button is pressed, so that very check finds
                 // it. The check button then gives way to another one, which is why this row
                 // expects no focus to come back.
                 offerUpdate();
                 return dataSafety()->updatePanel()->checkButton();
             },
         .steps = {[this] { runUpdateChecks(); }},
         .focusBack = false},
        {.what = "更新并重启",
         .open =
             [&] {
                 offerUpdate();
                 DataSafetyTab *tab = dataSafety();
                 // A check is run to its end before the button is returned, so the panel already
                 // offers the package when the row presses install.
                 updates->refreshAvailableUpdate();
                 runUpdateChecks();
                 return tab->updatePanel()->installButton();
             },
         .steps = {[this] {
             // Marks the installer as ended, then moves the clock so that the service's timed look
             // at it can come due.
             installerGone = true;
             clock.advance(150ms);
         }}},
        {.what = "立即检查",
         .open = [&] { return dataSafety()->checkButton(); },
         .steps = {[&] {
             // No held call stands behind the health check, so this step waits for real work to
             // end, which shows in the button being enabled again. The page is looked up through
             // the current sheet.
             EXPECT_TRUE(QTest::qWaitFor(
                 [&] {
                     return qobject_cast<DataSafetyTab *>(sheet->page(SettingsTab::dataSafety))
                         ->checkButton()
                         ->isEnabled();
                 },
                 20000));
         }}},
        {.what = "立即备份",
         .open =
             [&] {
                 // Closed before the page opens, so the entry count is taken before a press can
                 // start a backup.
                 backupGate.close();
                 return dataSafety()->backupButton();
             },
         .confirm = [this] { ASSERT_TRUE(backupGate.waitForEntry()); },
         .steps = {[this] {
             backupGate.open(false);
             answer(QStringLiteral("备份结果"), QStringLiteral("确定"));
         }}},
        {.what = "导入备份, its restore failing",
         .open =
             [&] {
                 backupGate.close();
                 return dataSafety()->restoreButton();
             },
         .confirm =
             [this] {
                 answer(QStringLiteral("确认导入备份"), QStringLiteral("确认导入"));
                 // The restore makes a backup of its own before it goes on, and that backup is
                 // what the gate holds here.
                 ASSERT_TRUE(backupGate.waitForEntry());
             },
         .steps = {[this] {
             // Fails that backup, so the restore ends with a result alert while the button is
             // still there to take the focus back.
             backupGate.open(true);
             answer(QStringLiteral("备份结果"), QStringLiteral("确定"));
         }}},
    };
    for (const Row &row : rows) {
        SelfTurningButtons::check(row, [this] { return settledState(); });
        // Each row starts without an offered package.
        QFile::remove(root.filePath(QStringLiteral(".updates/update.json")));
    }

    // Everything is taken down before the comparison, so whatever is written on closing is
    // included in what the checks below read.
    sheet.reset();
    updates.reset();
    app.reset();
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::dedaoAPIKey), QStringLiteral("gk_live_kept"));
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::aiAPIKey), QStringLiteral("sk-kept"));
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::ttsAPIKey), QStringLiteral("tts-key"));
    EXPECT_EQ(secrets.values.value(KeychainStore::Account::feishuAppSecret), QStringLiteral("fs-kept"));
    EXPECT_EQ(root.read(QStringLiteral("_config/dedao-config.yaml")), QByteArray("clientId: cli_test\napiKey: ''\n"))
        << "no save touched the sync's record";
}

// The sheet's buttons clicked while the user types in one of its fields: the AI and Feishu
// tests and the switches beside their fields. Each click presses its button once; the
// letter, blank and Return typed next go into the field, where Return presses no button.
TEST_F(SettingsSelfTurningButtonsTest, AClickLeavesTheKeysInTheField)
{
    using Clicked = std::pair<QAbstractButton *, QWidget *>;
    const auto aiTab = [this] { return page<AiTab>(SettingsTab::ai); };
    const auto feishuTab = [this] { return page<FeishuTab>(SettingsTab::feishu); };
    const ClickedButtons::Row rows[] = {
        {.what = "AI 测试连接",
         .open =
             [&] {
                 // The page is fetched once and both widgets are taken from it; a second call
                 // would build a new sheet and leave the first pointer dangling.
                 AiTab *tab = aiTab();
                 return Clicked(tab->testButton(), tab->modelField());
             },
         .settle =
             [this] {
                 // Exactly one start shows that the click pressed the button once and that the
                 // Return typed into the field did not press it again.
                 EXPECT_EQ(aiTest.started, 1);
                 aiTest.finish(QStringLiteral("连接成功"));
             }},
        {.what = "写作辅助",
         .open =
             [&] {
                 // A switch has no work to wait for, so this row needs no settle function.
                 AiTab *tab = aiTab();
                 return Clicked(tab->writingAssistantSwitch(), tab->modelField());
             }},
        {.what = "飞书 测试连接",
         .open =
             [&] {
                 FeishuTab *tab = feishuTab();
                 return Clicked(tab->testButton(), tab->openIdField());
             },
         .settle =
             [this] {
                 // The count starts at zero for this test because the fixture is new, and no other
                 // row here starts a Feishu test.
                 EXPECT_EQ(feishuTest.started, 1);
                 feishuTest.finish({true, QStringLiteral("连接成功")});
             }},
        {.what = "在侧边栏显示消息记录",
         .open =
             [&] {
                 FeishuTab *tab = feishuTab();
                 return Clicked(tab->logEntrySwitch(), tab->openIdField());
             }},
    };
    for (const ClickedButtons::Row &row : rows)
        ClickedButtons::check(row);
}

} // namespace
