#pragma once

#include "Browser/EntryDateIndex.h"
#include "Commands/EntryCommands.h"
#include "Window/DayWindowViewModel.h"
#include "Window/MainWindow.h"
#include "Core/Ui/WindowFirstShow.h"

#include <QObject>
#include <memory>

class SettingsSaveScheduler;
class UnreadableDaysNotice;
class ZaveloApp;

// The application's only scene: the main window built over the application object's data
// root, services and day view model, with the list of days that hold memos, the menu
// commands, and the wiring between the two (the settings handed to the view model when the
// content shows and when they change, the start-up jobs' refreshes and recovery toast, the data maintenance
// flag). It lives as long as the application object it was built for.
class WindowScene : public QObject {
    Q_OBJECT
public:
    // `now` is the time the menu's jump to today goes by.
    explicit WindowScene(ZaveloApp &app, EntryCommands::Clock now = &QDateTime::currentDateTime,
                         QObject *parent = nullptr);
    ~WindowScene() override;

    MainWindow &window() { return *m_window; }
    EntryDateIndex &dateIndex() { return m_dateIndex; }

    void show();

private:
    void handSettingsToViewModel();
    void showDayFeed();
    // The day feed of the window content, on the application's view model and stores.
    QWidget *makeDayFeed(MainWindowController &controller, QWidget *parent);

    ZaveloApp &m_app;
    EntryDateIndex m_dateIndex;
    DayWindowViewModel m_viewModel;
    EntryCommands m_commands;
    // The settings' debounced save outlives each opening of the sheet.
    SettingsSaveScheduler *m_settingsSaves;
    // Names the day folders that cannot be read once the content first shows.
    UnreadableDaysNotice *m_unreadableDays;
    std::unique_ptr<MainWindow> m_window;
    // After the window: it may still be preparing the window's buffer when the scene goes.
    WindowFirstShow m_firstShow;
};
