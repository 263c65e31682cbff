/*
 * Runs one data check at a time on an executor and takes the finished report back into the object,
 * emitting changed() at start and end.
 */
#include "Settings/HealthCheckModel.h"

#include "Core/Concurrency/Background.h"
#include "Settings/DataHealthChecker.h"

HealthCheckModel::HealthCheckModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_stop(std::make_shared<std::atomic_bool>(false))
{
}

HealthCheckModel::~HealthCheckModel()
{
    m_stop->store(true);
}

void HealthCheckModel::runHealthCheck()
{
    if (m_checking)
        return;
    m_checking = true;
    Q_EMIT changed();
    WorkExecutor &executor = m_services.executor ? *m_services.executor : Background::sharedExecutor();
    // The work holds copies and a share of the stop flag, never this, so it can outlast the model;
    // *backups must outlast the work.
    Background::runThen(
        executor, this,
        [paths = m_services.paths, backups = m_services.backups, now = m_services.now, stop = m_stop] {
            DataHealthChecker checker(paths, *backups, now);
            checker.setStopFlag(stop.get());
            return checker.check();
        },
        [this](QFuture<DataHealthReport> done) {
            m_checking = false;
            // A run that ended without a result leaves the previous report in place.
            if (done.resultCount() > 0)
                m_report = done.result();
            Q_EMIT changed();
        });
}
