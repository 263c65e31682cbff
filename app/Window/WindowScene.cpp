#include "Window/WindowScene.h"

#include "ZaveloApp.h"

WindowScene::WindowScene(ZaveloApp &app, QObject *parent)
    : QObject(parent), m_app(app), m_dateIndex(app.dayStore())
{
    const auto refreshDateIndex = [this] { return m_dateIndex.refresh(); };

    MainWindow::Services services;
    services.searchIndex = &app.searchIndex();
    services.startup = &app.startup();
    services.watcher = app.dataDirWatcher();
    services.refreshDateIndex = refreshDateIndex;
    services.startMaintenance = [this](bool firstTimelineLoaded) { m_app.startMaintenance(firstTimelineLoaded); };
    m_window = std::make_unique<MainWindow>(app.paths(), services);

    app.setContentHooks(ZaveloApp::ContentHooks{{}, refreshDateIndex});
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
