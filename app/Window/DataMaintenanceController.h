#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>

class DataDirWatcher;
class SearchIndex;
class StartupCoordinator;
class WindowViewModel;

// A data maintenance (a restore from a backup) as the window lives through it. Its begin
// stops everything that could write into the data root meanwhile and disables the window;
// its end, after a restore that failed before the writes were frozen, enables the window
// at once and, when the start-up run can be re-armed, rebuilds and reloads everything the
// restore may have touched and runs the start-up jobs again. After a restore that succeeded
// the end never comes: the window stays disabled until the application restarts.
// Main thread only.
class DataMaintenanceController : public QObject {
    Q_OBJECT
public:
    struct Services {
        StartupCoordinator *startup = nullptr;
        SearchIndex *searchIndex = nullptr;
        QPointer<WindowViewModel> viewModel;
        // The directory watcher of a normal data root; none on a test root.
        DataDirWatcher *watcher = nullptr;
        // FeishuBridge::stop(); none until the bridge exists.
        std::function<void()> stopFeishuBridge;
        // Re-lists the days that hold memos; none until the date index exists.
        std::function<QFuture<void>()> refreshDateIndex;
        // The application's start of the start-up jobs with the current state of the first
        // timeline (they start the bridge and the watcher again).
        std::function<void()> runStartupJobs;
    };

    explicit DataMaintenanceController(Services services, QObject *parent = nullptr);

    // True between a begin and the end that follows it; the window content is disabled.
    bool isActive() const { return m_active; }

    // The settings sheet's maintenance callback: begin (true) or end (false).
    void setMaintenance(bool active);
    void begin();
    void end();

Q_SIGNALS:
    void activeChanged(bool active);
    // The rebuild after a failed restore has finished (or was not possible).
    void recovered();

private:
    void setActive(bool active);
    void rebuildAfterFailedRestore();

    Services m_services;
    bool m_active = false;
};
