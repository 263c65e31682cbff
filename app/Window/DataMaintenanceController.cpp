/*
 * Takes the window into and out of a data maintenance. Going in, the start-up run is cancelled and
 * the writers are stopped before the active flag goes up. Coming out, the flag goes down first,
 * and the start-up coordinator then decides through a future whether a rebuild follows. Either way
 * the end is announced by recovered().
 */
#include "Window/DataMaintenanceController.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/DataDirWatcher.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StartupCoordinator.h"
#include "Window/WindowViewModel.h"

DataMaintenanceController::DataMaintenanceController(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

void DataMaintenanceController::setMaintenance(bool active)
{
    if (active)
        begin();
    else
        end();
}

void DataMaintenanceController::begin()
{
    // Cancelled whatever its state, so that the end can wait for the run and re-arm it.
    if (m_services.startup)
        m_services.startup->cancel();
    NotificationCenter::shared().post(NotificationNames::zaveloDataMaintenance);
    if (m_services.stopFeishuBridge)
        m_services.stopFeishuBridge();
    if (m_services.watcher)
        m_services.watcher->stop();
    // Raised last, so that listeners of activeChanged run after the bridge and the watcher have
    // been told to stop.
    setActive(true);
}

void DataMaintenanceController::end()
{
    setActive(false);
    // Without a coordinator there is no run to re-arm: recovered() is emitted before end()
    // returns, and nothing is rebuilt.
    if (!m_services.startup) {
        Q_EMIT recovered();
        return;
    }
    m_services.startup->resetAfterCancellation().then(this, [this](bool rearmed) {
        if (rearmed)
            rebuildAfterFailedRestore();
        else
            Q_EMIT recovered();
    });
}

void DataMaintenanceController::rebuildAfterFailedRestore()
{
    // The steps are chained from the last to the first: search index, then date index, then the
    // timeline and the start-up jobs. Each lambda holds a copy of the next, since this method
    // returns before the futures finish.
    auto finish = [this] {
        if (m_services.viewModel)
            m_services.viewModel->refreshCurrentTimeline(true);
        NotificationCenter::shared().post(NotificationNames::refreshSidebarTags);
        if (m_services.runStartupJobs)
            m_services.runStartupJobs();
        Q_EMIT recovered();
    };
    auto refreshDates = [this, finish] {
        if (m_services.refreshDateIndex)
            m_services.refreshDateIndex().then(this, finish);
        else
            finish();
    };
    if (!m_services.searchIndex) {
        refreshDates();
        return;
    }
    m_services.searchIndex->rebuildIndex();
    m_services.searchIndex->warmUp().then(this, refreshDates);
}

void DataMaintenanceController::setActive(bool active)
{
    // A second begin() or end() in a row emits no further activeChanged.
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged(active);
}
