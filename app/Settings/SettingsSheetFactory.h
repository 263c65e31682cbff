#pragma once

#include "DesignSystem/DSTheme.h"
#include "Settings/SettingsSheet.h"

#include <QHash>
#include <functional>

class SettingsSaveScheduler;
class ZaveloApp;

// Builds the settings sheet over the application: its model on the application's
// configuration, the scene's save scheduler, the update service, the appearance and
// data-safety tabs, and the pages other subsystems register for their tabs.
class SettingsSheetFactory {
public:
    struct Hooks {
        // Stores the theme; the window is rebuilt in it.
        std::function<void(DS::Theme)> chooseTheme;
        // The data maintenance around a restore.
        std::function<void(bool)> onMaintenance;
        // Ends the application.
        std::function<void()> quit;
        // Pages of the AI, Feishu and import tabs; a tab without one shows an empty page.
        QHash<SettingsTab, SettingsSheet::PageFactory> pages;
    };

    SettingsSheetFactory(ZaveloApp &app, SettingsSaveScheduler &saves, Hooks hooks);

    SettingsSheet *make(QWidget *parent) const;

private:
    ZaveloApp &m_app;
    SettingsSaveScheduler &m_saves;
    Hooks m_hooks;
};
