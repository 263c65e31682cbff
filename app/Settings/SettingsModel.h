#pragma once

#include "Shell/AppConfiguration.h"
#include "Settings/SettingsTab.h"

#include <QObject>
#include <functional>

class SettingsSaveScheduler;

// The window-free state of one opening of the settings sheet: the tab shown, the restore
// that locks the sheet, the observation of the configuration that schedules the debounced
// save, the voice normalisation on opening, and the close for an update that must quit.
// Built anew each time the sheet opens; the save it schedules belongs to the scene.
// Main thread only.
class SettingsModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<AppConfiguration()> configuration;
        // Writes the records; the owner then calls configurationChanged().
        std::function<void(const AppConfiguration &)> setConfiguration;
        // A choice of the AI provider or address was made: fills in the key kept for them
        // (the owner then calls configurationChanged()). Optional.
        std::function<void()> takeSecretsOfScope;
        SettingsSaveScheduler *saves = nullptr;
        std::function<bool()> isInstalling;
        std::function<void()> refreshAvailableUpdate;
    };

    explicit SettingsModel(Services services, QObject *parent = nullptr);

    SettingsTab selectedTab() const { return m_selectedTab; }
    // Ignored while a restore runs and for the tab already shown.
    void selectTab(SettingsTab tab);

    bool isRestoring() const { return m_restoring; }
    void setRestoring(bool restoring);
    bool isInstalling() const;
    // Whether Escape or the window's close may end the sheet.
    bool canDismiss() const;

    AppConfiguration configuration() const { return m_services.configuration(); }
    void setConfiguration(const AppConfiguration &configuration) { m_services.setConfiguration(configuration); }
    void takeSecretsOfScope()
    {
        if (m_services.takeSecretsOfScope)
            m_services.takeSecretsOfScope();
    }

    // The sheet was shown: normalise the voice, then look for an update.
    void appeared();
    // The application's configuration changed: a change of the AI, speech, display or
    // Feishu record schedules the save; the notes-service record alone does not. Any change
    // is announced (recordsChanged).
    void configurationChanged();
    // The notes-service card changed its record.
    void dedaoConfigEdited();
    // "完成": save at once and close. Ignored while a restore runs.
    void done();
    // The update service's quit flag; turning true saves at once and closes.
    void updateRequiresQuitChanged(bool requiresQuit);

    // A voice that is not one of the offered voices (exact text) becomes the default one.
    static bool normalizesVoice(const QString &voiceType);

Q_SIGNALS:
    // The configuration changed, through the sheet or elsewhere (a secret the keyring gave
    // after the sheet opened): the pages show what the records hold now.
    void recordsChanged();
    void selectedTabChanged(SettingsTab tab);
    void restoringChanged(bool restoring);
    void dismissRequested();

private:
    void saveNowAndDismiss();

    Services m_services;
    AppConfiguration m_observed;
    SettingsTab m_selectedTab = SettingsTab::appearance;
    bool m_restoring = false;
    bool m_requiresQuit = false;
};
