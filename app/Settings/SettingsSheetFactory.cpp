/*
 * Wires up one settings sheet per call: a new SettingsModel that reaches the application through
 * callbacks, the health-check and backup models as its children, and the page factories that hand
 * these models to their tabs. Signals from the backup model, the application and the update
 * service then keep the model and the sheet current. The callbacks hold the application and the
 * update service by reference, so both have to outlive the sheets made here.
 */
#include "Settings/SettingsSheetFactory.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Editor/Media/AttachmentOpener.h"
#include "Settings/AppearanceTab.h"
#include "Settings/BackupRestoreModel.h"
#include "Settings/DataSafetyTab.h"
#include "Settings/HealthCheckModel.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSaveScheduler.h"
#include "Shell/ZaveloApp.h"
#include "updater/BundleInfo.h"

#include <QDesktopServices>
#include <QUrl>

SettingsSheetFactory::SettingsSheetFactory(ZaveloApp &app, SettingsSaveScheduler &saves, Hooks hooks)
    : m_app(app), m_saves(saves), m_hooks(std::move(hooks))
{
}

SettingsSheet *SettingsSheetFactory::make(QWidget *parent) const
{
    ZaveloApp &app = m_app;
    UpdateService &updates = app.updateService();
    SettingsModel::Services services;
    services.configuration = [&app] { return app.configuration(); };
    services.setConfiguration = [&app](const AppConfiguration &configuration) { app.setConfiguration(configuration); };
    services.takeSecretsOfScope = [&app] { app.takeSecretsOfScope(); };
    services.saves = &m_saves;
    services.isInstalling = [&updates] { return updates.isInstalling(); };
    services.refreshAvailableUpdate = [&updates] { updates.refreshAvailableUpdate(); };
    auto *model = new SettingsModel(std::move(services));

    auto *health = new HealthCheckModel(HealthCheckModel::Services{app.paths(), &app.backupManager()}, model);
    BackupRestoreModel::Services backupServices;
    backupServices.backups = &app.backupManager();
    backupServices.onMaintenance = m_hooks.onMaintenance;
    backupServices.rebuildIndex = [&app] { app.searchIndex().rebuildIndex(); };
    // The root path is copied when the sheet is made, but the coordinator is asked anew at each
    // call, so the answer is the state at that moment.
    backupServices.isFrozen = [root = app.paths().rootPath()] { return DataWriteCoordinator::shared(root).isFrozen(); };
    auto *backups = new BackupRestoreModel(std::move(backupServices), model);
    QObject::connect(backups, &BackupRestoreModel::restoringChanged, model, &SettingsModel::setRestoring);

    // Works on a copy, so the hooks stay whole for the next call. The two inserts below replace a
    // page registered for the same tab.
    QHash<SettingsTab, SettingsSheet::PageFactory> pages = m_hooks.pages;
    pages.insert(SettingsTab::appearance, [model, choose = m_hooks.chooseTheme](QWidget *page) {
        return new AppearanceTab(*model, choose, page);
    });
    // Runs when the sheet asks for the page, not here. The captured health and backup pointers
    // belong to the model, so the model must still be alive then.
    pages.insert(SettingsTab::dataSafety, [&updates, health, backups, quit = m_hooks.quit](QWidget *page) {
        DataSafetyTab::Services tab;
        tab.updates = &updates;
        tab.versionLabel = BundleInfo::currentVersionLabel();
        tab.health = health;
        tab.backups = backups;
        tab.chooseArchive = &DataSafetyTab::pickBackupArchive;
        tab.openFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
        tab.reveal = &AttachmentOpener::reveal;
        tab.quit = quit;
        return new DataSafetyTab(std::move(tab), page);
    });
    auto *sheet = new SettingsSheet(model, std::move(pages), parent);
    QObject::connect(&app, &ZaveloApp::configurationChanged, model, &SettingsModel::configurationChanged);
    // The sheet is the connection's context object: its destruction ends the connection, so the
    // lambda can't run with a dead sheet.
    QObject::connect(&updates, &UpdateService::changed, sheet, [sheet, &updates] {
        sheet->updateEnabled();
        sheet->model().updateRequiresQuitChanged(updates.requiresQuit());
    });
    return sheet;
}
