#pragma once

#include "Core/Extensions/TimerKit.h"
#include "DesignSystem/DSTheme.h"
#include "Window/DelayedAction.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

// The window's state that outlives its content: whether the sidebar is hidden, whether
// the settings sheet is open, the colour theme (a change is announced to the widgets), the
// recovery toast at the bottom of the window and the requests to focus the toolbar search
// field. It answers the sidebar and focus notifications. Main thread only.
class WindowSceneController : public QObject {
    Q_OBJECT
public:
    struct Services {
        TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler();
        // Whether the update installer is waiting for the application to quit.
        std::function<bool()> updateRequiresQuit;
        // Ends the application.
        std::function<void()> terminate;
    };

    static constexpr std::chrono::milliseconds recoveryToastLifetime{3000};

    explicit WindowSceneController(Services services, QObject *parent = nullptr);

    bool isSidebarHidden() const { return m_sidebarHidden; }
    void setSidebarHidden(bool hidden);
    void toggleSidebar();

    bool isSettingsShown() const { return m_settingsShown; }
    void showSettings();
    // The settings sheet was closed; quits when an update is waiting for that.
    void settingsDismissed();

    DS::Theme theme() const { return m_theme; }
    // Stores the theme in the user defaults and announces a change (themeChanged).
    void setTheme(DS::Theme theme);

    std::optional<QString> recoveryToast() const { return m_recoveryToast; }
    // Shows the text at the bottom of the window for 3 s; a new text restarts the 3 s.
    void showRecoveryToast(const QString &text);

    // The hidden Ctrl+F shortcut and the focusSearchField notification.
    void requestSearchFieldFocus();

Q_SIGNALS:
    void sidebarHiddenChanged(bool hidden);
    void settingsShownChanged(bool shown);
    void themeChanged(DS::Theme theme);
    void recoveryToastChanged();
    void searchFieldFocusRequested();

private:
    void setRecoveryToast(std::optional<QString> text);

    Services m_services;
    bool m_sidebarHidden = false;
    bool m_settingsShown = false;
    DS::Theme m_theme;
    std::optional<QString> m_recoveryToast;
    DelayedAction m_recoveryToastExpiry;
};
