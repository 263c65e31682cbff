#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Settings/DataHealthReport.h"

#include <QDateTime>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BackupManager;
class WorkExecutor;

// The health panel's state: the check running on the worker pool and the last report,
// which stays shown until the next one replaces it. A check still running when the sheet
// closes (this object goes) is told to stop and its report is dropped.
class HealthCheckModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        DiskPaths paths;
        const BackupManager *backups = nullptr;
        std::function<QDateTime()> now = &QDateTime::currentDateTime;
        // The worker pool's executor when none.
        WorkExecutor *executor = nullptr;
    };

    explicit HealthCheckModel(Services services, QObject *parent = nullptr);
    ~HealthCheckModel() override;

    bool isChecking() const { return m_checking; }
    const std::optional<DataHealthReport> &report() const { return m_report; }

    // "立即检查"; ignored while a check runs.
    void runHealthCheck();

Q_SIGNALS:
    void changed();

private:
    Services m_services;
    std::shared_ptr<std::atomic_bool> m_stop;
    bool m_checking = false;
    std::optional<DataHealthReport> m_report;
};
