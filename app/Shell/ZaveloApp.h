#pragma once

#include "Shell/AppConfiguration.h"
#include "Core/Feishu/FeishuAPI.h"
#include "Core/Feishu/FeishuBridgeThread.h"
#include "Core/Storage/Backup/BackupManager.h"
#include "Core/Storage/ConfigStore.h"
#include "Core/Storage/DataRootLock.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StartupMaintenance.h"
#include "Editor/ViewModel/DayViewModel.h"
#include "Shell/SecretStore.h"
#include "Shell/SummaryRunner.h"
#include "Shell/UpdateService.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AppConfigurationStore;
class DataDirWatcher;
class GuardedImportActions;
class SecretQueue;
class StartupCoordinator;
class TagConfigStore;

// The application object: owns, for the life of the process, the data root and every
// long-lived service built for it, the window's state objects (built when the window first
// asks for them), the configuration the application runs with, and the start-up jobs.
//
// A test root (UI tests, a test host) is isolated from the user: it is a private folder in
// the temporary directory, made by the first write into it, its user defaults live inside
// it, its secrets live in memory, it reads no configuration file at start, watches no
// folder and runs no start-up job.
// Everything here belongs to the main thread.
class ZaveloApp : public QObject {
    Q_OBJECT
public:
    static constexpr int maxBackups = 3;

    // Names the application (organisation, name and version) on the application object, so
    // that the user defaults and the backup manifests know it. Called once at start.
    static void describeApplication();
    // The installed application's version, "major.minor.patch": its folder's information
    // file names it (an update may install a build under another number); this build's own
    // when it runs from no application folder.
    static QString version();
    // The version `bundleInfo` names, or this build's own without a text in it.
    static QString versionOf(const std::optional<QJsonObject> &bundleInfo);

    // Where the window's day view model runs its work and what time it is; asked for when
    // the view model is built.
    using ViewModelEnvironment = std::function<DayViewModel::Environment()>;

    // `userSecrets` keeps the secrets of the user's data root and must outlive the object;
    // nothing means the Secret Service. A test root never touches it. The secrets of the
    // user's root are read and moved out of the files in the background: configuration()
    // holds what the files hold at first, and the secrets as they arrive
    // (configurationChanged). Throws TestRootFolder::Refused when something other than a
    // folder of this user stands at a test root's name, and DataRootLock::Held, before
    // anything is built or written, when another instance runs on the root
    // (DataRootLock::Refused when the root cannot be locked). Before that, a user's root is
    // made, once what a restore cut short left beside it is put right
    // (StartupRecovery::prepareRoot()): its notice shows with the window's view model. While
    // another process restores a backup beside it, nothing is made and
    // InterruptedRestore::Running is thrown.
    ZaveloApp(const DiskPaths &paths, bool isTestRoot, SecretStore *userSecrets = nullptr,
              ViewModelEnvironment viewModelEnvironment = &DayViewModel::Environment::standard,
              QObject *parent = nullptr, QUrl feishuApiRoot = FeishuAPI::productionRoot());
    ~ZaveloApp() override;

    const DiskPaths &paths() const { return m_paths; }
    bool isUnitTesting() const { return m_isUnitTesting; }

    DayStore &dayStore() { return m_dayStore; }
    SearchIndex &searchIndex() { return m_searchIndex; }
    // The Feishu bot's connection, on both kinds of root; started by the start-up job.
    FeishuBridgeThread &feishuBridge() { return *m_feishuBridge; }
    const ConfigStore &configStore() const { return m_configStore; }
    BackupManager &backupManager() { return m_backupManager; }
    StartupCoordinator &startup() { return *m_startup; }
    StartupMaintenance &startupMaintenance() { return m_startupMaintenance; }
    // Only on the user's data root.
    DataDirWatcher *dataDirWatcher() { return m_dataDirWatcher.get(); }
    // Built on first use, on either kind of root; it reads "tags.yaml" when built.
    TagConfigStore &tagConfigStore();
    // The local update channel of this data root; built on first use, on either root.
    UpdateService &updateService();
    // What the update channel runs with instead of the process and system (tests give it a
    // stand-in installer); only before updateService() is first used.
    void setUpdateEnvironment(UpdateService::Environment environment) { m_updateEnvironment = std::move(environment); }
    // The window's single state object over the application's day store and search index;
    // built on first use, when the window is first built.
    DayViewModel &viewModel();
    // Runs the AI reviews; registered as the launcher's ReviewActions.
    SummaryRunner &summaryRunner() { return *m_summaryRunner; }
    // The settings sheet's bulk actions (imports, clean-up, the Dedao sync, the import
    // undos), one at a time, each behind a backup; built on first use.
    GuardedImportActions &importActions();
    // Where the Dedao sync sends its requests (the service's root unless set); only before
    // importActions() is first used.
    void setDedaoServiceRoot(const QUrl &root) { m_dedaoServiceRoot = root; }
    // Start a review with the current AI settings and return its run number.
    ReviewRun generateSummary(ReviewStyle style, int year, int month);
    ReviewRun generateAnnualSummary(ReviewStyle style, int year);

    // The configuration the application runs with, secrets included. The window edits it;
    // saveAllConfigs() writes it back.
    const AppConfiguration &configuration() const { return m_configuration; }
    void setConfiguration(const AppConfiguration &configuration);
    // A choice of the AI provider or address was made (a provider picked, an address whose
    // editing ended): an AI record that now names the provider and address the stored key
    // was saved for, with its key field empty, takes that key. Never called per keystroke:
    // an address typed on past one that matches would carry the key to another service.
    void takeSecretsOfScope();
    // Queues every record into its file and every changed secret into the secret store and
    // returns at once, hands the speech settings to the day view model when it exists, then
    // announces configurationSaved so that the other services running on the records (the
    // Feishu bridge) take them over. Never fails; failures are logged, and a file that could
    // not be written is reported through the day view model's error.
    void saveAllConfigs();

    // What the start-up jobs ask of the window beyond the day view model; stays empty until
    // the window exists.
    struct ContentHooks {
        std::function<QFuture<void>()> refreshDateIndex;
    };
    void setContentHooks(ContentHooks hooks) { m_contentHooks = std::move(hooks); }

    // True while a restore runs: the start-up jobs are not started meanwhile.
    bool dataMaintenance() const { return m_dataMaintenance; }
    void setDataMaintenance(bool active) { m_dataMaintenance = active; }

    // Hands the start-up jobs to the coordinator, which runs them once `contentReady` (the
    // first timeline has loaded) and it is armed. Nothing on a test root or during a
    // restore.
    void startMaintenance(bool contentReady);

    // Called once the process is about to end: the teardown then still waits for every
    // background job and write, but leaves the search index and the timelines to the
    // process's exit (ProcessExitRelease) instead of freeing them memo by memo.
    void leaveDataToProcessExit() { m_leavesDataToProcessExit = true; }

Q_SIGNALS:
    void configurationChanged();
    void configurationSaved();
    // Recordings that had lost their memo were turned into memos; `toast` tells the user.
    void orphanRecordingsRestored(const QString &toast);
    // The automatic backup left out what it could not archive; `text` tells the user.
    void backupNotice(const QString &text);

private:
    // The secrets the store gave at start go into the running configuration.
    void takeArrivedSecrets();
    // The records the services run on, to them: the bridge's speech settings, the bridge
    // once started, the day view model's speech settings.
    void handConfigurationToServices();
    // A failure the user must see, shown in the window once it has one.
    void reportError(const QString &message);

    // What the start put right of a restore cut short beside the user's root, told once the
    // window has its view model. Before m_paths: decided on the disk as found, before the
    // root is made.
    std::optional<QString> m_interruptedRestoreNotice;
    const DiskPaths m_paths;
    const bool m_isUnitTesting;
    // None on a test root that does not exist yet.
    const std::unique_ptr<const DataRootLock> m_rootLock;
    std::unique_ptr<SecretStore> m_ownSecrets;
    // After m_ownSecrets: the store outlives the calls queued here.
    std::unique_ptr<SecretQueue> m_secretQueue;
    StartupCoordinator *m_startup;
    DayStore m_dayStore;
    SearchIndex m_searchIndex;
    // The speech settings the bridge's thread reads for a voice message.
    struct FeishuSpeechSettings;
    std::shared_ptr<FeishuSpeechSettings> m_feishuSpeech;
    std::unique_ptr<FeishuBridgeThread> m_feishuBridge;
    void makeFeishuBridge(const QUrl &apiRoot);
    ConfigStore m_configStore;
    AppConfigurationStore *m_configurationStore;
    BackupManager m_backupManager;
    StartupMaintenance m_startupMaintenance;
    std::unique_ptr<DataDirWatcher> m_dataDirWatcher;
    std::unique_ptr<TagConfigStore> m_tagConfigStore;
    ViewModelEnvironment m_viewModelEnvironment;
    std::unique_ptr<DayViewModel> m_viewModel;
    std::unique_ptr<SummaryRunner> m_summaryRunner;
    std::unique_ptr<UpdateService> m_updateService;
    std::optional<UpdateService::Environment> m_updateEnvironment;
    std::unique_ptr<GuardedImportActions> m_importActions;
    QUrl m_dedaoServiceRoot;
    AppConfiguration m_configuration;
    ContentHooks m_contentHooks;
    // What the last quit left unsaved of the secrets, told once the window has its view model.
    std::optional<QString> m_unsavedSecretsNotice;
    bool m_dataMaintenance = false;
    bool m_leavesDataToProcessExit = false;
    // The bridge takes every change of its record once the start-up job has started it or
    // settings were saved; before, a secret that arrives waits for that start.
    bool m_bridgeFollowsConfiguration = false;
};
