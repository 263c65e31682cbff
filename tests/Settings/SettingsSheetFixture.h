#pragma once

#include "Core/Storage/Backup/BackupManager.h"
#include "Settings/AppearanceTab.h"
#include "Settings/BackupRestoreModel.h"
#include "Settings/DataSafetyTab.h"
#include "Settings/HealthCheckModel.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSaveScheduler.h"
#include "Settings/SettingsSheet.h"
#include "Shell/UpdateService.h"
#include "support/ManualScheduler.h"
#include "support/PrivateUserDefaults.h"
#include "support/TempRoot.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// The settings sheet over a configuration of the test's own, a temporary data root, the
// real update service of that root and a manual clock for the debounced save.
class SettingsSheetTest : public ::testing::Test {
protected:
    SettingsSheetTest() { usePrivateUserDefaults(); }
    ~SettingsSheetTest() override
    {
        sheet.reset();
        usePrivateUserDefaults();
    }

    SettingsSheet &openSheet()
    {
        SettingsModel::Services services;
        services.configuration = [this] { return stored; };
        services.setConfiguration = [this](const AppConfiguration &configuration) {
            stored = configuration;
            if (sheet)
                sheet->model().configurationChanged();
        };
        services.saves = &saver;
        services.isInstalling = [this] { return updates.isInstalling(); };
        services.refreshAvailableUpdate = [this] { updates.refreshAvailableUpdate(); };
        auto *model = new SettingsModel(std::move(services));
        health = new HealthCheckModel(HealthCheckModel::Services{DiskPaths(root.path()), &backups}, model);
        backupModel = new BackupRestoreModel(BackupRestoreModel::Services{&backups, {}, {}, {}, nullptr}, model);
        QObject::connect(backupModel, &BackupRestoreModel::restoringChanged, model, &SettingsModel::setRestoring);
        QHash<SettingsTab, SettingsSheet::PageFactory> pages;
        pages.insert(SettingsTab::appearance, [model](QWidget *parent) {
            return new AppearanceTab(*model, [](DS::Theme theme) { DS::Theme::store(theme); }, parent);
        });
        pages.insert(SettingsTab::dataSafety, [this](QWidget *parent) {
            DataSafetyTab::Services tab;
            tab.updates = &updates;
            tab.versionLabel = QStringLiteral("4.3.0 (812)");
            tab.health = health;
            tab.backups = backupModel;
            tab.openFolder = [this](const QString &folder) { opened.append(folder); };
            tab.reveal = [this](const QString &file) { revealed.append(file); };
            return new DataSafetyTab(std::move(tab), parent);
        });
        pages.insert(morePages);
        sheet = std::make_unique<SettingsSheet>(model, pages, owner.get());
        return *sheet;
    }
    // A new sheet, shown, active and on `tab`: that tab's page (none when the window did not
    // become active).
    QWidget *openActiveOn(SettingsTab tab)
    {
        sheet.reset();
        SettingsSheet &shown = openSheet();
        shown.show();
        shown.activateWindow();
        if (!QTest::qWaitForWindowActive(&shown))
            return nullptr;
        shown.model().selectTab(tab);
        return shown.page(tab);
    }
    AppearanceTab *appearance() const
    {
        return qobject_cast<AppearanceTab *>(sheet->page(SettingsTab::appearance));
    }
    DataSafetyTab *dataSafety() const { return qobject_cast<DataSafetyTab *>(sheet->page(SettingsTab::dataSafety)); }

    // A restore puts its folders beside the root: in the test's own folder.
    TempRoot root{QStringLiteral("ZaveloData")};
    ManualScheduler clock;
    AppConfiguration stored;
    int saves = 0;
    SettingsSaveScheduler saver{[this] { ++saves; }, clock.scheduler()};
    BackupManager backups{root.path(), 3};
    UpdateService updates{DiskPaths(root.path())};
    HealthCheckModel *health = nullptr;
    BackupRestoreModel *backupModel = nullptr;
    QStringList opened;
    QStringList revealed;
    // Pages of the other tabs, registered by the test before openSheet().
    QHash<SettingsTab, SettingsSheet::PageFactory> morePages;
    // The window the sheet opens over; none unless the test makes one before openSheet().
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<SettingsSheet> sheet;
};
