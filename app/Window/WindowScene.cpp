#include "Window/WindowScene.h"

#include "AI/Views/BeautifyChatView.h"
#include "Shell/ApplicationQuit.h"
#include "Browser/Sidebar/EntryCalendarView.h"
#include "Browser/Sidebar/EntryHeatmapView.h"
#include "Browser/Sidebar/SidebarView.h"
#include "Browser/Sidebar/TagManagementActions.h"
#include "Browser/MonthOverview/MonthOverviewView.h"
#include "Browser/Trash/TrashBrowserView.h"
#include "Browser/VersionHistory/VersionHistorySheet.h"
#include "Commands/QuitShortcutFilter.h"
#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/SerialQueue.h"
#include "Core/Feishu/FeishuLogStore.h"
#include "Core/Feishu/FeishuLogView.h"
#include "Core/Storage/Backup/RiskyOperationBackup.h"
#include "Core/Storage/TagConfigStore.h"
#include "Editor/DayFeed/ComposerSeams.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Export/HTMLExporter.h"
#include "Shell/GuardedImportActions.h"
#include "Settings/AiTab.h"
#include "Settings/FeishuTab.h"
#include "Settings/ImportTab.h"
#include "Settings/SettingsSaveScheduler.h"
#include "Settings/SettingsSheetFactory.h"
#include "Settings/VersionBadgeOverlay.h"
#include "Import/Dedao/Views/DedaoLibraryView.h"
#include "Import/FlomoImporter.h"
#include "Import/NotesImporter.h"
#include "Shell/UnreadableDaysNotice.h"
#include "Shell/ZaveloApp.h"

#include <QCoreApplication>

namespace {

// The trash browser over the application's view model; its mass deletions back the data
// root up first on the worker pool.
QWidget *makeTrash(ZaveloApp &app, QWidget *parent)
{
    TrashBrowserModel::Setup setup;
    setup.viewModel = &app.viewModel();
    setup.listing = std::make_shared<SerialQueue>(QStringLiteral("Zavelo.trash.listing"));
    setup.backup = [&app](const QString &operation) {
        return Background::run([&app, operation] { RiskyOperationBackup::make(app.backupManager(), operation); });
    };
    return new TrashBrowserView(std::move(setup), parent);
}

DayFeedSeams::VersionSheetFactory versionSheet(SearchIndex &index)
{
    return [&index](const VersionStore &versions, const Memo &memo, const QDate &day,
                    std::function<void(const QDate &)> onRestore,
                    std::function<void(const QString &)> onRestoreFailedAfterClose, QWidget *parent) -> QDialog * {
        auto *sheet = new VersionHistorySheet(versions, memo, day, std::move(onRestore), parent);
        sheet->model().setSearchIndex(&index);
        sheet->model().setOnRestoreFailedUnseen(std::move(onRestoreFailedAfterClose));
        return sheet;
    };
}

// The rewrite chat a card or the focus editor opens over its text.
RewriteChatPresenterFactory rewriteChat()
{
    return [](const RewriteChatRequest &request, QWidget *parent) -> QDialog * {
        return new BeautifyChatView(request.originalText, request.aiConfig, request.onApply, request.onCancel, parent);
    };
}

// The focus editor a card opens: its draft in the data root's drafts, the recorder the
// application registered (none yet: no recording card), and the application's quit for its
// Ctrl+Q.
FocusEditorPresenterFactory focusEditor(ZaveloApp &app, const RewriteChatPresenterFactory &rewrite)
{
    return FocusMemoEditorDialog::presenter(
        [&app] {
            FocusEditorEnvironment environment(app.viewModel().draftStore());
            environment.recordingController = ComposerSeams::registered().recordingController;
            environment.quitApplication = &ApplicationQuit::request;
            return environment;
        },
        rewrite);
}

EntryCommands::DisplayConfigBinding displayConfigOf(ZaveloApp &app)
{
    return {
        [&app] { return app.configuration().displayConfig; },
        [&app](const DisplayConfig &config) {
            AppConfiguration configuration = app.configuration();
            configuration.displayConfig = config;
            app.setConfiguration(configuration);
        },
    };
}

// The month overview over the application's search index, read on the worker pool; a memo
// chosen there opens its day in the feed.
QWidget *makeMonthOverview(ZaveloApp &app, MainWindowController &controller, QWidget *parent)
{
    MonthOverviewModel::Services services;
    services.entries = [index = &app.searchIndex()] { return index->allMemoEntries(); };
    services.selectMemo = [&controller](const QDate &day, int seqNumber) {
        controller.selectMemoInOverview(day, seqNumber);
    };
    return new MonthOverviewView(std::move(services), parent);
}

// The notes library over the application's day store and search index; a refused move to
// the trash shows in the window's error alert. Its body size follows the settings, as the
// feed's does.
QWidget *makeDedaoLibrary(ZaveloApp &app, QWidget *parent)
{
    DayViewModel *viewModel = &app.viewModel();
    auto *model = new DedaoLibraryModel(app.dayStore(), app.searchIndex(),
                                        [viewModel](const QString &text) { viewModel->reportError(text); },
                                        Background::sharedExecutor());
    auto *view = new DedaoLibraryView(model, app.configuration().displayConfig.bodyFontSize, parent);
    QObject::connect(&app, &ZaveloApp::configurationChanged, view,
                     [view, &app] { view->setBodyFontSize(app.configuration().displayConfig.bodyFontSize); });
    return view;
}

// The sidebar column over the application's view model, stores and the window's days with
// memos; its tag lists load on the worker pool. The font size of its rows and whether the
// review launcher is ready follow the application's settings.
QWidget *makeSidebar(ZaveloApp &app, EntryDateIndex &dateIndex, MainWindowController &controller, QWidget *parent)
{
    SidebarModel::Services services;
    services.controller = &controller;
    services.viewModel = &app.viewModel();
    services.dateIndex = &dateIndex;
    services.tagConfig = &app.tagConfigStore();
    services.fetchTags = SidebarTagLoader::indexFetch(app.searchIndex());
    auto *model = new SidebarModel(std::move(services));
    auto *view = new SidebarView(*model, parent);
    // The version badge lies over the sidebar's bottom-left corner.
    view->setBottomInset(VersionBadgeOverlay::reservedHeight());
    TagManagementController::Services tags;
    tags.viewModel = &app.viewModel();
    tags.tagConfig = &app.tagConfigStore();
    tags.backupBeforeTrashing = [&app] {
        RiskyOperationBackup::make(app.backupManager(), QStringLiteral("删除标签和笔记"));
    };
    auto *actions = new TagManagementActions(*model, std::move(tags), view);
    view->setTagActions(actions);
    // Children go in the order they came: the tag actions before the model they use.
    model->setParent(view);

    const DayClock clock;
    auto *heatmap = new EntryHeatmapView(dateIndex, clock);
    auto *calendar = new EntryCalendarView(dateIndex, clock);
    const auto showSelectedDay = [heatmap, calendar, &app] {
        heatmap->setSelectedDate(app.viewModel().selectedDate());
        calendar->setSelectedDate(app.viewModel().selectedDate());
    };
    showSelectedDay();
    QObject::connect(&app.viewModel(), &DayViewModel::selectedDateChanged, view, showSelectedDay);
    QObject::connect(heatmap, &EntryHeatmapView::daySelected, model, &SidebarModel::pickDay);
    QObject::connect(calendar, &EntryCalendarView::daySelected, model, &SidebarModel::pickDay);
    view->setCalendarRows(heatmap, calendar);

    const auto followSettings = [model, &app] {
        model->setTagFontSize(app.configuration().displayConfig.tagFontSize);
        model->launcher().setAIConfigured(app.configuration().aiConfig.isConfigured());
    };
    followSettings();
    QObject::connect(&app, &ZaveloApp::configurationChanged, model, followSettings);
    return view;
}

// The import tab over the application: previews read the root on the worker pool; the
// imports, the removal, the undos and the sync take the shell's one lane; the counts come
// from the view model.
ImportTab::Services importTabServices(ZaveloApp &app)
{
    ImportTab::Services services;
    const DiskPaths paths = app.paths();
    services.runs.previewFlomo = [paths](const QString &path) { return FlomoImporter(paths).previewFromPath(path); };
    const std::shared_ptr<NotesScriptRunner> notes = app.importActions().notesRunner();
    services.runs.previewNotes = [paths, notes](const QString &folder) {
        return NotesImporter(DayStore(paths), folder, *notes).previewImport();
    };
    services.runs.importFlomo = [&app](const QString &path) { return app.importActions().importFlomo(path); };
    services.runs.importNotes = [&app](ImportRunModel::Progress progress) {
        return app.importActions().importNotes(std::move(progress));
    };
    services.runs.clearImportedNotes = [&app] { return app.importActions().clearImportedNotes(); };
    services.undos.countFlomoImports = [&app] { return app.viewModel().countFlomoImports(); };
    services.undos.undoFlomoImport = [&app] { return app.importActions().undoFlomoImport(); };
    services.undos.countLatestNotesImport = [&app] { return app.viewModel().countLatestNotesImport(); };
    services.undos.undoLatestNotesImport = [&app] { return app.importActions().undoLatestNotesImport(); };
    services.syncDedao = [&app](DedaoSyncSection::ProgressHandler progress) {
        return app.importActions().syncDedao(std::move(progress));
    };
    return services;
}

} // namespace

WindowScene::WindowScene(ZaveloApp &app, EntryCommands::Clock now, QObject *parent)
    : QObject(parent),
      m_app(app),
      m_dateIndex(app.dayStore()),
      m_viewModel(app.viewModel()),
      m_commands(EntryCommands::Timeline{[this](const QDateTime &at) {
                                             showDayFeed();
                                             m_app.viewModel().loadDay(at.date());
                                         },
                                         [this] {
                                             showDayFeed();
                                             m_app.viewModel().loadAllMemos();
                                         }},
                 displayConfigOf(app), std::move(now)),
      m_settingsSaves(new SettingsSaveScheduler([&app] { app.saveAllConfigs(); }, TimerKit::mainThreadScheduler(), this)),
      m_unreadableDays(new UnreadableDaysNotice(app.dayStore(), this))
{
    const auto refreshDateIndex = [this] { return m_dateIndex.refresh(); };

    MainWindow::Services services;
    services.searchIndex = &app.searchIndex();
    services.startup = &app.startup();
    services.watcher = app.dataDirWatcher();
    services.viewModel = &m_viewModel;
    services.refreshDateIndex = refreshDateIndex;
    services.stopFeishuBridge = [&app] { app.feishuBridge().stop(); };
    services.startMaintenance = [this](bool firstTimelineLoaded) { m_app.startMaintenance(firstTimelineLoaded); };
    services.contentShown = [this] {
        handSettingsToViewModel();
        m_unreadableDays->checkOnce();
    };
    // Cards offer rewriting and read-aloud as soon as the settings allow them, not only
    // from the next time their rows are built.
    connect(&app, &ZaveloApp::configurationChanged, this, &WindowScene::handSettingsToViewModel);
    services.updateRequiresQuit = [&app] { return app.updateService().requiresQuit(); };
    services.views.dayFeed = [this](MainWindowController &controller, QWidget *area) {
        return makeDayFeed(controller, area);
    };
    services.views.sidebar = [this](MainWindowController &controller, QWidget *column) {
        return makeSidebar(m_app, m_dateIndex, controller, column);
    };
    services.views.trash = [this](MainWindowController &, QWidget *area) { return makeTrash(m_app, area); };
    services.views.monthOverview = [this](MainWindowController &controller, QWidget *area) {
        return makeMonthOverview(m_app, controller, area);
    };
    services.views.dedaoLibrary = [this](MainWindowController &, QWidget *area) { return makeDedaoLibrary(m_app, area); };
    services.views.feishuLog = [](const DiskPaths &root, QWidget *area) {
        return new FeishuLogView(FeishuLogStore::shared(root), [] { return QDateTime::currentDateTime(); }, area);
    };
    services.settingsSheet = [this](QWidget *owner) -> QDialog * {
        SettingsSheetFactory::Hooks hooks;
        hooks.chooseTheme = [this](DS::Theme theme) { m_window->scene().setTheme(theme); };
        hooks.onMaintenance = [this](bool active) { m_window->maintenance().setMaintenance(active); };
        hooks.quit = &ApplicationQuit::request;
        hooks.pages.insert(SettingsTab::ai, &AiTab::sheetPage);
        FeishuSettingsModel::Bridge feishu;
        feishu.setStatusObserver = [this](auto observer) { m_app.feishuBridge().setStatusObserver(std::move(observer)); };
        feishu.testConnection = [this] { return m_app.feishuBridge().testConnection(); };
        hooks.pages.insert(SettingsTab::feishu, FeishuTab::sheetPage(feishu, [this] { m_settingsSaves->flushPending(); }));
        hooks.pages.insert(SettingsTab::importData, ImportTab::sheetPage(importTabServices(m_app)));
        return SettingsSheetFactory(m_app, *m_settingsSaves, std::move(hooks)).make(owner);
    };
    m_window = std::make_unique<MainWindow>(services);
    new VersionBadgeOverlay(m_window->centralWidget());
    // Edits made just before quitting are not lost to the debounce.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, m_settingsSaves, &SettingsSaveScheduler::flushPending);
    m_window->installMenuCommands(m_commands.newItemReplacement(), EntryCommands::goMenuTitle, m_commands.goMenu());
    // The menu's Ctrl+Q also from the sheets, which block the window's own shortcuts.
    new QuitShortcutFilter(&ApplicationQuit::request, m_window.get());

    // The settings button's badge follows the offered update.
    UpdateService &updates = app.updateService();
    m_window->setUpdateAvailable(updates.available().has_value());
    connect(&updates, &UpdateService::availableChanged, m_window.get(),
            [this, &updates] { m_window->setUpdateAvailable(updates.available().has_value()); });
    app.setContentHooks(ZaveloApp::ContentHooks{refreshDateIndex});
    connect(&app, &ZaveloApp::orphanRecordingsRestored, &m_window->scene(),
            &WindowSceneController::showRecoveryToast);
    connect(&app, &ZaveloApp::backupNotice, &m_window->scene(), &WindowSceneController::showRecoveryToast);
    connect(m_unreadableDays, &UnreadableDaysNotice::noticeReady, &m_window->scene(),
            &WindowSceneController::showRecoveryToast);
    connect(&m_window->maintenance(), &DataMaintenanceController::activeChanged, &app,
            &ZaveloApp::setDataMaintenance);
}

WindowScene::~WindowScene()
{
    m_app.setContentHooks({});
}

void WindowScene::show()
{
    m_firstShow.show(m_window.get());
}

QWidget *WindowScene::makeDayFeed(MainWindowController &controller, QWidget *parent)
{
    DayFeedView::Setup setup;
    setup.controller.model = &m_app.viewModel();
    setup.controller.tagConfig = &m_app.tagConfigStore();
    setup.controller.displayConfig = [this] { return m_app.configuration().displayConfig; };
    setup.controller.htmlWriter = &HTMLExporter::writeMemosFlomo;
    MemoCardPresenters presenters;
    presenters.rewriteChat = rewriteChat();
    presenters.focusEditor = focusEditor(m_app, presenters.rewriteChat);
    setup.cardFactory = MemoCardView::factory(presenters);
    setup.versionSheet = versionSheet(m_app.searchIndex());
    auto *feed = new DayFeedView(std::move(setup), parent);
    feed->setExternalTargetKey(controller.targetMemoKey());
    connect(&controller, &MainWindowController::targetMemoKeyChanged, feed,
            [feed, &controller] { feed->setExternalTargetKey(controller.targetMemoKey()); });
    // Another page in the column: the feed that comes back is a new one.
    connect(&controller, &MainWindowController::detailChanged, feed, [feed](MainWindowController::Detail detail) {
        if (detail != MainWindowController::Detail::dayFeed)
            feed->leftForAnotherPage();
    });
    connect(&m_app, &ZaveloApp::configurationChanged, feed, &DayFeedView::displayConfigChanged);
    return feed;
}

// The AI and speech settings reach the view model each time the content shows and each
// time they change; an unchanged value is not handed over again.
void WindowScene::handSettingsToViewModel()
{
    DayViewModel &model = m_app.viewModel();
    if (model.aiConfig() != m_app.configuration().aiConfig)
        model.setAiConfig(m_app.configuration().aiConfig);
    if (model.ttsConfig() != m_app.configuration().ttsConfig)
        model.setTtsConfig(m_app.configuration().ttsConfig);
}

void WindowScene::showDayFeed()
{
    // The timeline commands show their timeline even over another view of the window.
    if (m_window && m_window->content())
        m_window->content()->controller().openDetail(MainWindowController::Detail::dayFeed);
}
