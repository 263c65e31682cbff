#pragma once

#include "Core/Storage/Backup/CancellationError.h"
#include "updater/Installer/RunningApp.h"
#include "updater/LocalUpdateRequest.h"

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

// What the install sequence asks of the system: processes, launches, and the two blocking
// tasks run off the main thread. Tests replace it with fakes.
class InstallerPlatform {
public:
    virtual ~InstallerPlatform() = default;

    // The process with that id, or nothing when there is none.
    virtual std::unique_ptr<RunningApp> processById(qint64 pid) = 0;
    // Starts the application folder's program as a new process. `readyFile` is the file
    // the new instance creates once its window shows. Throws the launch error.
    virtual std::unique_ptr<RunningApp> openApp(const QString &bundlePath, const std::optional<QString> &fixture,
                                                const QString &readyFile) = 0;
    // Whether any process of this user runs from the application folder.
    virtual bool isRunningCopy(const QString &bundlePath) = 0;
    virtual qint64 ownPid() const = 0;
    // The installer's own application folder.
    virtual QString installerBundle() const = 0;

    // The verification task: yields the staging folder. Once `stop` answers true it ends
    // between two pieces of its work with CancellationError, leaving no staging folder.
    virtual QFuture<QString> verify(const QString &target, const LocalUpdateRequest &request, const QString &updatesDir,
                                    CancellationError::StopRequest stop) = 0;
    // The swap task: yields the backup of the previous folder.
    virtual QFuture<QString> swap(const QString &stagingFolder, const QString &target,
                                  const LocalUpdateRequest &request) = 0;
};
