#pragma once

#include "updater/Installer/InstallerPlatform.h"
#include "updater/SealKey.h"

#include <optional>

// The installer's platform on Linux: pidfds for processes, detached starts for launches,
// this user's /proc/*/exe for running copies, and the two tasks on the worker pool.
class LinuxInstallerPlatform : public InstallerPlatform {
public:
    // The environment variables a relaunched application must not inherit from the helper.
    static const QStringList droppedVariables;

    explicit LinuxInstallerPlatform(std::optional<SealKey> trustedKey);

    std::unique_ptr<RunningApp> processById(qint64 pid) override;
    std::unique_ptr<RunningApp> openApp(const QString &bundlePath, const std::optional<QString> &fixture,
                                        const QString &readyFile) override;
    bool isRunningCopy(const QString &bundlePath) override;
    qint64 ownPid() const override;
    QString installerBundle() const override;
    QFuture<QString> verify(const QString &target, const LocalUpdateRequest &request, const QString &updatesDir,
                            CancellationError::StopRequest stop) override;
    QFuture<QString> swap(const QString &stagingFolder, const QString &target, const LocalUpdateRequest &request) override;

    // The environment a relaunched application gets: this process's, less the test
    // variables, plus the fixture pair when there is one and the ready file.
    static QStringList launchEnvironment(const QStringList &current, const std::optional<QString> &fixture,
                                         const QString &readyFile);

private:
    std::optional<SealKey> m_trustedKey;
};
