#include "Shell/ZaveloApp.h"

#include "AI/Reviews/AIServiceReviewChat.h"
#include "Shell/AppConfigurationStore.h"
#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/DedicatedThread.h"
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/ConfigWriteQueue.h"
#include "Core/Storage/DataDirWatcher.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/StartupCoordinator.h"
#include "Core/Storage/StartupRecovery.h"
#include "Core/Storage/TagConfigStore.h"
#include "Shell/GuardedImportActions.h"
#include "Import/Dedao/DedaoNoteListClient.h"
#include "Import/NotesSyncFolder.h"
#include "Import/UnavailableNotesScriptRunner.h"
#include "Shell/InMemorySecretStore.h"
#include "Shell/KeychainSecretStore.h"
#include "Shell/SecretQueue.h"
#include "Shell/StartupJobs.h"
#include "Shell/TestRootFolder.h"
#include "Shell/UnsavedSecretsNotice.h"
#include "Voice/SegmentedTranscriber.h"
#include "Voice/SpeechEngineChoice.h"
#include "updater/BundleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSettings>
#include <chrono>

namespace {
using namespace std::chrono_literals;

// How long a quit lets the secret store take the secrets queued last (a key typed just
// before quitting), and how long a call it then abandons gets to give up.
constexpr auto secretsGraceAtQuit = 1500ms;
constexpr auto abandonedSecretsWait = 500ms;

// A test root is not made at start: the first write into it makes it, a store's or a user
// default's, through the claim that never takes a folder someone else prepared under its
// predictable name; one left by an earlier run is checked before any store is built. From
// then on the process's user defaults live inside it, never in the user's own settings.
const DiskPaths &preparedRoot(const DiskPaths &paths, bool isTestRoot)
{
    if (!isTestRoot)
        return paths;
    const QString root = paths.rootPath();
    TestRootFolder::check(root);
    RootFiles::guardRoot(root, &TestRootFolder::claim);
    const QString userDefaults = QDir(root).filePath(QStringLiteral(".userdefaults"));
    UserDefaults::setBeforeWriting([root, userDefaults](const QString &file) {
        if (file.startsWith(userDefaults + QLatin1Char('/')))
            TestRootFolder::claim(root);
    });
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userDefaults);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userDefaults);
    return paths;
}

// The root's lock; none while a test root is still missing, as it is made only by a write.
std::unique_ptr<const DataRootLock> rootLock(const DiskPaths &paths, bool isTestRoot)
{
    if (isTestRoot && !RootFiles::kindAt(paths.rootPath()))
        return nullptr;
    return std::make_unique<const DataRootLock>(paths.rootPath());
}

// A test root must never read, change or delete the user's secrets: the settings it saves
// under the same account names land in a store of its own.
std::unique_ptr<SecretStore> ownSecretStore(bool isTestRoot, SecretStore *userSecrets)
{
    if (isTestRoot)
        return std::make_unique<InMemorySecretStore>();
    if (!userSecrets)
        return std::make_unique<KeychainSecretStore>();
    return nullptr;
}
} // namespace

ZaveloApp::ZaveloApp(const DiskPaths &paths, bool isTestRoot, SecretStore *userSecrets,
                     ViewModelEnvironment viewModelEnvironment, QObject *parent, QUrl feishuApiRoot)
    : QObject(parent),
      m_interruptedRestoreNotice(isTestRoot ? std::nullopt : StartupRecovery::prepareRoot(paths)),
      m_paths(preparedRoot(paths, isTestRoot)),
      m_isUnitTesting(isTestRoot),
      m_rootLock(rootLock(m_paths, isTestRoot)),
      m_ownSecrets(ownSecretStore(isTestRoot, userSecrets)),
      m_secretQueue(std::make_unique<SecretQueue>(m_ownSecrets ? *m_ownSecrets : *userSecrets)),
      m_startup(new StartupCoordinator(StartupCoordinator::steadyClock(), this)),
      m_dayStore(m_paths),
      m_searchIndex(m_paths),
      m_configStore(m_paths),
      m_configurationStore(new AppConfigurationStore(m_configStore, *m_secretQueue, this)),
      m_backupManager(m_paths.rootPath(), maxBackups),
      m_startupMaintenance(m_paths, m_dayStore, m_backupManager, m_rootLock && m_rootLock->isHeld()),
      m_viewModelEnvironment(std::move(viewModelEnvironment))
{
    if (const qint64 build = BundleInfo::currentBuild(); build > 0)
        m_backupManager.setBuildNumber(QString::number(build));
    // A quit stops the start-up run before its next job; the job running sees the stop at
    // its own next check.
    connect(&ProcessStop::shared(), &ProcessStop::requested, this, [this] { m_startup->cancel(); });
    SummaryRunner::Services reviews;
    reviews.dayStore = &m_dayStore;
    reviews.searchIndex = &m_searchIndex;
    reviews.viewModel = [this]() -> DayViewModel & { return viewModel(); };
    reviews.aiConfig = [this] { return m_configuration.aiConfig; };
    reviews.chat = AIServiceReviewChat::factory();
    m_summaryRunner = std::make_unique<SummaryRunner>(std::move(reviews));
    ReviewActions::setShared(m_summaryRunner.get());
    connect(m_configurationStore, &AppConfigurationStore::saveFailed, this, &ZaveloApp::reportError);
    if (m_isUnitTesting) {
        makeFeishuBridge(feishuApiRoot);
        return;
    }
    connect(m_configurationStore, &AppConfigurationStore::secretsArrived, this, &ZaveloApp::takeArrivedSecrets);
    connect(m_configurationStore, &AppConfigurationStore::secretNotStored, this, &ZaveloApp::reportError);
    m_unsavedSecretsNotice = UnsavedSecretsNotice::take();
    m_configuration = m_configurationStore->loadAtStart();
    makeFeishuBridge(feishuApiRoot);
    // Built here, started by the start-up job "连接与更新检查".
    m_dataDirWatcher = std::make_unique<DataDirWatcher>(m_paths);
    // At once, on a thread of its own: the start-up maintenance waits for the first
    // timeline, and the worker pool for the index's load.
    if (m_rootLock && m_rootLock->isHeld())
        DedicatedThread::start([paths = m_paths] { StartupRecovery::removeLeftoverTemporaries(paths); });
}

struct ZaveloApp::FeishuSpeechSettings {
    QMutex mutex;
    AIConfig aiConfig;
};

void ZaveloApp::makeFeishuBridge(const QUrl &apiRoot)
{
    m_feishuSpeech = std::make_shared<FeishuSpeechSettings>();
    m_feishuSpeech->aiConfig = m_configuration.aiConfig;
    FeishuBridge::Environment environment;
    environment.apiRoot = apiRoot;
    // On the main thread: patch the index (no reload of every memo), then tell the views.
    environment.memoWritten = [this](const Memo &memo, const QDate &day) {
        QMetaObject::invokeMethod(this, [this, memo, day] {
            m_searchIndex.indexMemo(memo, day);
            NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
            NotificationCenter::shared().post(NotificationNames::externalMemoWritten);
        }, Qt::QueuedConnection);
    };
    // Made on the bridge's thread, so no consent prompt can be shown: an online service
    // is used only when the user already agreed to it.
    environment.makeTranscriber = [speech = m_feishuSpeech]() -> std::unique_ptr<VoiceTranscriber> {
        SpeechEngineChoice choice;
        {
            QMutexLocker lock(&speech->mutex);
            choice.aiConfig = speech->aiConfig;
        }
        SegmentedTranscriber::Setup setup;
        setup.engine = choice.make();
        if (!setup.engine)
            return nullptr;
        return std::make_unique<SegmentedTranscriber>(std::move(setup));
    };
    m_feishuBridge = std::make_unique<FeishuBridgeThread>(m_configuration.feishuConfig, m_paths, std::move(environment));
}

void ZaveloApp::describeApplication()
{
    QCoreApplication::setOrganizationName(UserDefaults::organization);
    QCoreApplication::setApplicationName(UserDefaults::application);
    QCoreApplication::setApplicationVersion(version());
}

QString ZaveloApp::version()
{
    std::optional<QJsonObject> info;
    if (const std::optional<QString> bundle = BundleInfo::runningBundlePath()) {
        try {
            info = BundleInfo::read(*bundle);
        } catch (const std::exception &) {
        }
    }
    return versionOf(info);
}

QString ZaveloApp::versionOf(const std::optional<QJsonObject> &bundleInfo)
{
    if (bundleInfo) {
        const QJsonValue shortVersion = bundleInfo->value(QStringLiteral("CFBundleShortVersionString"));
        if (shortVersion.isString() && !shortVersion.toString().isEmpty())
            return shortVersion.toString();
    }
    return QStringLiteral(ZAVELO_VERSION);
}

// The start-up run may still be working in the background on the services below (at a
// quit by SIGTERM right after start, say): it is cancelled and waited for first. The view
// model's reads on the thread pool use the search index: they end before it goes away.
// Destroying the view model runs the writes it queued, and those patch the index: the index
// is abandoned only after them.
ZaveloApp::~ZaveloApp()
{
    // The settings saved last reach the disk. The secret store gets a moment for the secrets
    // queued, never more: a call that hangs on a keyring is left to the process's exit.
    if (!m_secretQueue->finishForQuit(secretsGraceAtQuit, abandonedSecretsWait)) {
        (void)m_secretQueue.release();
        (void)m_ownSecrets.release();
    }
    // Lost with the process: told at the next start.
    if (!m_isUnitTesting)
        UnsavedSecretsNotice::remember(m_configurationStore->unsavedAtQuit());
    ConfigWriteQueue::shared().drain();
    // Stopped and joined before the services its memos reach go away.
    m_feishuBridge.reset();
    m_importActions.reset();
    m_summaryRunner.reset();
    m_startup->cancel();
    StartupCoordinator::waitForBackgroundWork();
    if (m_viewModel && m_leavesDataToProcessExit)
        m_viewModel->abandonTimelinesAtExit();
    m_viewModel.reset();
    Background::waitForDone();
    // The drafts the window queued as it closed reach the disk now, while everything their
    // writes use is still there: left to the exit, they would be written as it destroys it.
    DraftWriteQueue::shared().drain();
    if (m_leavesDataToProcessExit)
        m_searchIndex.abandonAtExit();
}

TagConfigStore &ZaveloApp::tagConfigStore()
{
    if (!m_tagConfigStore) {
        m_tagConfigStore = std::make_unique<TagConfigStore>(m_configStore);
        connect(m_tagConfigStore.get(), &TagConfigStore::saveFailed, this, &ZaveloApp::reportError);
    }
    return *m_tagConfigStore;
}

UpdateService &ZaveloApp::updateService()
{
    if (!m_updateService)
        m_updateService = std::make_unique<UpdateService>(
            m_paths, m_updateEnvironment ? std::move(*m_updateEnvironment) : UpdateService::Environment::standard());
    return *m_updateService;
}

GuardedImportActions &ZaveloApp::importActions()
{
    if (m_importActions)
        return *m_importActions;
    GuardedImportActions::Services services(m_paths);
    services.backup = [this] { m_backupManager.backup(); };
    services.refreshDateIndex = [this] {
        return m_contentHooks.refreshDateIndex ? m_contentHooks.refreshDateIndex() : QtFuture::makeReadyFuture();
    };
    services.rebuildSearchIndex = [this] { m_searchIndex.rebuildIndex(); };
    services.refreshTimeline = [this] {
        if (m_viewModel)
            m_viewModel->refreshCurrentTimeline(false);
    };
    services.dedaoConfig = [this] { return m_configuration.dedaoConfig; };
    services.notesFolder = &NotesSyncFolder::stored;
    // No Notes application exists on this system.
    services.notesRunner = std::make_shared<UnavailableNotesScriptRunner>();
    services.undoFlomoImport = [this] { return viewModel().undoFlomoImport(); };
    services.undoLatestNotesImport = [this] { return viewModel().undoLatestNotesImport(); };
    services.dedaoRoot = m_dedaoServiceRoot.isEmpty() ? DedaoNoteListClient::productionRoot() : m_dedaoServiceRoot;
    services.scheduler = TimerKit::mainThreadScheduler();
    services.executor = &Background::sharedExecutor();
    m_importActions = std::make_unique<GuardedImportActions>(std::move(services));
    return *m_importActions;
}

DayViewModel &ZaveloApp::viewModel()
{
    if (!m_viewModel) {
        m_viewModel = std::make_unique<DayViewModel>(m_dayStore, &m_searchIndex, m_viewModelEnvironment());
        if (m_unsavedSecretsNotice)
            m_viewModel->reportError(*std::exchange(m_unsavedSecretsNotice, std::nullopt));
        if (m_interruptedRestoreNotice)
            m_viewModel->setLastSuccess(std::exchange(m_interruptedRestoreNotice, std::nullopt));
    }
    return *m_viewModel;
}

ReviewRun ZaveloApp::generateSummary(ReviewStyle style, int year, int month)
{
    return m_summaryRunner->startMonthly(style, year, month);
}

ReviewRun ZaveloApp::generateAnnualSummary(ReviewStyle style, int year)
{
    return m_summaryRunner->startAnnual(style, year);
}

void ZaveloApp::setConfiguration(const AppConfiguration &configuration)
{
    if (m_configuration == configuration)
        return;
    m_configuration = configuration;
    Q_EMIT configurationChanged();
}

void ZaveloApp::takeSecretsOfScope()
{
    AppConfiguration withSecrets = m_configurationStore->withSecretsOfScope(m_configuration);
    if (m_configuration == withSecrets)
        return;
    m_configuration = std::move(withSecrets);
    Q_EMIT configurationChanged();
}

void ZaveloApp::saveAllConfigs()
{
    m_configurationStore->saveAll(m_configuration);
    // Saved settings reach the bridge at once, as they always have.
    m_bridgeFollowsConfiguration = true;
    handConfigurationToServices();
    Q_EMIT configurationSaved();
}

void ZaveloApp::takeArrivedSecrets()
{
    const AppConfiguration arrived = m_configurationStore->withArrivedSecrets(m_configuration);
    if (arrived == m_configuration)
        return;
    m_configuration = arrived;
    handConfigurationToServices();
    Q_EMIT configurationChanged();
}

void ZaveloApp::handConfigurationToServices()
{
    {
        QMutexLocker lock(&m_feishuSpeech->mutex);
        m_feishuSpeech->aiConfig = m_configuration.aiConfig;
    }
    if (m_bridgeFollowsConfiguration)
        m_feishuBridge->updateConfig(m_configuration.feishuConfig);
    if (m_viewModel)
        m_viewModel->setTtsConfig(m_configuration.ttsConfig);
}

void ZaveloApp::reportError(const QString &message)
{
    if (m_viewModel)
        m_viewModel->reportError(message);
}

void ZaveloApp::startMaintenance(bool contentReady)
{
    if (m_isUnitTesting || m_dataMaintenance)
        return;
    StartupJobs::Services services;
    services.context = this;
    services.maintenance = &m_startupMaintenance;
    services.searchIndex = &m_searchIndex;
    services.backupManager = &m_backupManager;
    services.dataDirWatcher = m_dataDirWatcher.get();
    services.startFeishuBridge = [this] {
        // With the secret that arrived since the bridge was built.
        m_feishuBridge->updateConfig(m_configuration.feishuConfig);
        m_bridgeFollowsConfiguration = true;
        return m_feishuBridge->start();
    };
    services.refreshAvailableUpdate = [this] { updateService().refreshAvailableUpdate(); };
    // The hooks are looked up when the jobs run: the window may set them after this call.
    services.refreshDateIndex = [this] {
        return m_contentHooks.refreshDateIndex ? m_contentHooks.refreshDateIndex() : QtFuture::makeReadyFuture();
    };
    services.refreshCurrentTimeline = [this] {
        if (m_viewModel)
            m_viewModel->refreshCurrentTimeline(true);
    };
    services.showRestoreToast = [this](const QString &toast) { Q_EMIT orphanRecordingsRestored(toast); };
    services.showBackupFailure = [this](const QString &text) { reportError(text); };
    services.showBackupNotice = [this](const QString &text) { Q_EMIT backupNotice(text); };
    m_startup->start(contentReady, StartupJobs::make(services));
}
