#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Window/ContentView.h"
#include "Window/DataMaintenanceController.h"
#include "Window/ToolbarSearchController.h"
#include "Window/WindowSceneController.h"

#include <QFuture>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class DataDirWatcher;
class QDialog;
class SearchIndex;
class SettingsToolbarButton;
class StartupCoordinator;
class ToastView;
class ToolbarSearchField;
class WindowAlerts;
class WindowViewModel;

// The application's one window: the toolbar (title-bar controls at its leading end, the
// search field and the settings button at its trailing end), the window content, the
// recovery toast at the bottom, the alerts, the Ctrl+F shortcut, F10 that opens the menus
// from the keyboard, and the switch that disables the content during a data maintenance. A
// change of colour theme repaints the window in the new colours: every view, selection and
// the keyboard focus stay as they are.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Services {
        SearchIndex *searchIndex = nullptr;
        StartupCoordinator *startup = nullptr;
        // Only on the user's data root.
        DataDirWatcher *watcher = nullptr;
        // None until the day view model exists.
        QPointer<WindowViewModel> viewModel;
        // Re-lists the days that hold memos; none until the date index exists.
        std::function<QFuture<void>()> refreshDateIndex;
        // None until the bot bridge exists.
        std::function<void()> stopFeishuBridge;
        // The application's start of the start-up jobs, told whether the first timeline
        // has loaded (always true while there is no day view model).
        std::function<void(bool firstTimelineLoaded)> startMaintenance;
        // Each time the content is shown: the application hands its AI and speech settings
        // to the day view model.
        std::function<void()> contentShown;
        // Whether an installed update waits for the application to quit.
        std::function<bool()> updateRequiresQuit;
        // The settings sheet; none until it exists.
        std::function<QDialog *(QWidget *parent)> settingsSheet;
        ContentView::Views views;
        TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler();
    };

    static inline const QString quitTitle = QStringLiteral("退出 Zavelo");

    explicit MainWindow(Services services, QWidget *parent = nullptr);
    ~MainWindow() override;

    WindowSceneController &scene() { return m_scene; }
    ToolbarSearchController &toolbarSearch() { return m_toolbarSearch; }
    DataMaintenanceController &maintenance() { return m_maintenance; }
    ContentView *content() const { return m_content; }
    ToolbarSearchField *searchField() const { return m_searchField; }
    SettingsToolbarButton *settingsButton() const { return m_settingsButton; }
    ToastView *recoveryToast() const { return m_recoveryToast; }

    // The badge of the settings button: an update is ready to install.
    void setUpdateAvailable(bool available);
    // The menu commands: the replacement of the new-item command in the File menu, and the
    // "Go" menu (a separator is an action whose isSeparator() is true). The File menu ends
    // with the quit command, Ctrl+Q.
    void installMenuCommands(QAction *newItemReplacement, const QString &goMenuTitle, const QList<QAction *> &goMenu);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    void buildContent();
    void applyThemeColours();
    void contentWasShown();
    void openSettings(bool shown);
    bool firstTimelineLoaded() const;

    Services m_services;
    WindowSceneController m_scene;
    ToolbarSearchController m_toolbarSearch;
    DataMaintenanceController m_maintenance;
    QWidget *m_stage;
    ContentView *m_content = nullptr;
    ToolbarSearchField *m_searchField = nullptr;
    SettingsToolbarButton *m_settingsButton = nullptr;
    ToastView *m_recoveryToast;
    WindowAlerts *m_alerts;
};
