#pragma once

#include "updater/Installer/RunningApp.h"

#include <QString>

// A process watched through a pidfd: "terminated" is the pidfd turning readable, and the
// terminate request is SIGTERM sent through it, so a recycled process id is never hit.
class PidfdProcess : public RunningApp {
public:
    // Nothing when the process does not exist (or is gone already).
    static std::unique_ptr<PidfdProcess> open(qint64 pid, QString readyFile = QString());
    // A launched process that ended before it could be watched.
    static std::unique_ptr<PidfdProcess> gone(qint64 pid);
    ~PidfdProcess() override;

    qint64 pid() const override { return m_pid; }
    std::optional<QString> bundlePath() const override;
    std::optional<QString> bundleIdentifier() const override;
    bool isFinishedLaunching() const override;
    bool isTerminated() const override;
    void terminate() override;

private:
    PidfdProcess(qint64 pid, int fd, QString readyFile);

    qint64 m_pid;
    int m_fd;
    QString m_readyFile;
    // The folder is read while the process lives; a process that ended keeps the last one.
    mutable std::optional<QString> m_bundle;
};
