#pragma once

#include "Core/Concurrency/WorkExecutor.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/DiskPaths.h"
#include "updater/Installer/RunningApp.h"
#include "updater/UpdateManifest.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The application's side of the local update channel: finds a newer package in the data
// root's update folder, publishes the outcome for the update panel, shows the last install
// failure the installer left, and hands an install to the installer ZaveloUpdater, then
// follows its status until the application must quit. Main thread only.
class UpdateService : public QObject {
    Q_OBJECT
public:
    struct CheckState {
        enum Kind { idle, checking, noPackage, upToDate, available, failed };
        Kind kind = idle;
        QString failure;

        bool operator==(const CheckState &other) const
        {
            return kind == other.kind && (kind != failed || failure == other.failure);
        }
        QString message() const;
    };

    // What the service needs of the process and the system; tests replace each part.
    struct Environment {
        std::function<qint64()> currentBuild;
        // The running application's folder, links resolved; nothing outside one.
        std::function<std::optional<QString>()> bundlePath;
        qint64 ownPid = 0;
        // The variable's value; none when it is unset (set but empty is an empty text).
        std::function<std::optional<QString>(const char *name)> environmentVariable;
        // Starts the installer with the request as its only argument; throws the launch error.
        std::function<std::unique_ptr<RunningApp>(const QString &program, const QString &requestPath)> launchHelper;
        WorkExecutor *executor = nullptr;
        TimerKit::Scheduler scheduler;
        std::function<QDateTime()> now;

        static Environment standard();
    };

    explicit UpdateService(DiskPaths paths, Environment environment = Environment::standard(), QObject *parent = nullptr);
    ~UpdateService() override;

    // The check itself, free of object state; any thread. Throws the reading, decoding or
    // package-lookup error.
    static std::pair<CheckState, std::optional<UpdateManifest>> check(const QString &updatesDir, qint64 currentBuild);

    void refreshAvailableUpdate();
    void install();

    const std::optional<UpdateManifest> &available() const { return m_available; }
    bool isInstalling() const { return m_isInstalling; }
    bool requiresQuit() const { return m_requiresQuit; }
    const std::optional<QString> &installProgressMessage() const { return m_installProgressMessage; }
    const std::optional<QString> &installError() const { return m_installError; }
    const CheckState &checkState() const { return m_checkState; }
    const DiskPaths &paths() const { return m_paths; }

Q_SIGNALS:
    void availableChanged();
    // Any of the other published values changed.
    void changed();

private:
    void setAvailable(std::optional<UpdateManifest> manifest);
    void followRound();
    void endInstall(std::optional<QString> error);

    const DiskPaths m_paths;
    Environment m_environment;
    std::optional<UpdateManifest> m_available;
    bool m_isInstalling = false;
    bool m_requiresQuit = false;
    std::optional<QString> m_installProgressMessage;
    std::optional<QString> m_installError;
    CheckState m_checkState;

    QString m_requestPath;
    std::unique_ptr<RunningApp> m_helper;
    QDateTime m_deadline;
    TimerKit::CancelAction m_nextRound;
};
