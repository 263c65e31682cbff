#include "Window/WindowScene.h"

#include "Browser/MonthOverview/MonthOverviewView.h"
#include "Core/Storage/TagConfigStore.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Export/HTMLExporter.h"
#include "ZaveloApp.h"

namespace {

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

} // namespace

WindowScene::WindowScene(ZaveloApp &app, EntryCommands::Clock now, QObject *parent)
    : QObject(parent),
      m_app(app),
      m_dateIndex(app.dayStore()),
      m_viewModel(app.viewModel()),
      m_commands(EntryCommands::Timeline{[&app](const QDateTime &at) { app.viewModel().loadDay(at.date()); },
                                         [&app] { app.viewModel().loadAllMemos(); }},
                 displayConfigOf(app), std::move(now))
{
    const auto refreshDateIndex = [this] { return m_dateIndex.refresh(); };

    MainWindow::Services services;
    services.searchIndex = &app.searchIndex();
    services.startup = &app.startup();
    services.watcher = app.dataDirWatcher();
    services.viewModel = &m_viewModel;
    services.refreshDateIndex = refreshDateIndex;
    services.startMaintenance = [this](bool firstTimelineLoaded) { m_app.startMaintenance(firstTimelineLoaded); };
    services.contentShown = [this] { handSettingsToViewModel(); };
    services.views.dayFeed = [this](MainWindowController &controller, QWidget *area) {
        return makeDayFeed(controller, area);
    };
    services.views.monthOverview = [this](MainWindowController &controller, QWidget *area) {
        return makeMonthOverview(m_app, controller, area);
    };
    m_window = std::make_unique<MainWindow>(app.paths(), services);
    m_window->installMenuCommands(m_commands.newItemReplacement(), EntryCommands::goMenuTitle, m_commands.goMenu());

    app.setContentHooks(ZaveloApp::ContentHooks{refreshDateIndex});
    connect(&app, &ZaveloApp::orphanRecordingsRestored, &m_window->scene(),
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
    m_window->show();
}

QWidget *WindowScene::makeDayFeed(MainWindowController &controller, QWidget *parent)
{
    DayFeedView::Setup setup;
    setup.controller.model = &m_app.viewModel();
    setup.controller.tagConfig = &m_app.tagConfigStore();
    setup.controller.displayConfig = [this] { return m_app.configuration().displayConfig; };
    setup.controller.htmlWriter = &HTMLExporter::writeMemosFlomo;
    setup.cardFactory = MemoCardView::factory();
    auto *feed = new DayFeedView(std::move(setup), parent);
    feed->setExternalTargetKey(controller.targetMemoKey());
    connect(&controller, &MainWindowController::targetMemoKeyChanged, feed,
            [feed, &controller] { feed->setExternalTargetKey(controller.targetMemoKey()); });
    connect(&m_app, &ZaveloApp::configurationChanged, feed, &DayFeedView::displayConfigChanged);
    return feed;
}

// The only way the AI settings reach the view model: each time the content shows.
void WindowScene::handSettingsToViewModel()
{
    DayViewModel &model = m_app.viewModel();
    model.setAiConfig(m_app.configuration().aiConfig);
    model.setTtsConfig(m_app.configuration().ttsConfig);
}
