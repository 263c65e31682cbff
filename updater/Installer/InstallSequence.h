#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/UniqueFd.h"
#include "updater/Installer/InstallerPlatform.h"
#include "updater/LocalUpdateRequest.h"
#include "updater/LocalUpdateStatus.h"

#include <QDateTime>
#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The installer's one job for one request: check it, take the install lock, check the
// asking application, verify the package, wait for the application to quit, swap the
// folder keeping the old one, open the new version and confirm it stays up, or put the old
// one back and reopen it. Progress goes to the window (message and button state here)
// and to the status file beside the request; every failure ends in one failure path.
// Everything runs on the main thread; pauses and deadlines come from the environment.
class InstallSequence : public QObject {
    Q_OBJECT
public:
    struct Environment {
        InstallerPlatform *platform = nullptr;
        std::function<QDateTime()> now;
        TimerKit::Scheduler scheduler;
    };

    explicit InstallSequence(Environment environment, QObject *parent = nullptr);
    ~InstallSequence() override;

    void perform(const QString &requestPath);
    // The cancel button: noticed after verification and while waiting for the quit.
    void cancelUpdate();
    // SIGTERM: the run ends as soon as it is safe, and the program with it. A running
    // verification is asked to stop and ends between two pieces of its work; a running swap
    // is waited for (it is never cut). Before the application has quit the installed
    // version stays, after the swap the previous one is put back; either way the staging
    // folder goes, the status file reads "failed" and the application is reopened when it
    // had quit. A new version already opened is kept as installed.
    void terminate();
    // The result window's close button.
    void closeResult();

    const QString &message() const { return m_message; }
    QString buttonTitle() const { return m_isResult ? QStringLiteral("关闭") : QStringLiteral("取消"); }
    bool buttonEnabled() const { return m_buttonEnabled; }
    bool isResult() const { return m_isResult; }
    bool isProgressRunning() const { return m_progressRunning; }
    bool isCancelled() const { return m_cancelled; }
    // A verification or swap task runs: the process must not end now.
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void changed();
    // The run is over: the installer program ends.
    void quitRequested();

private:
    void setMessage(const QString &message);
    void status(LocalUpdateStatus::Phase phase, const QString &message);
    void takeLock();
    void checkParent();
    void startVerification();
    void afterVerification();
    void waitRound();
    void afterQuit();
    void startSwap();
    void openNewVersion();
    void launchPoll();
    void settleCheck();
    void rollBack();
    void quitPoll();
    // Puts the previous version back in place of the new one and reopens it; `why` opens
    // the failure text, which names where the new version was kept.
    void restore(const QString &why);
    void succeed();
    void fail(std::exception_ptr error);
    void fail(const QString &message);
    void after(std::chrono::milliseconds delay, void (InstallSequence::*step)());
    std::unique_ptr<RunningApp> open(const QString &bundle);
    void removeStaging();
    QString relaunchErrorPath() const;

    Environment m_environment;
    InstallerPlatform &m_platform;
    QString m_requestPath;
    bool m_reportsBesideRequest = false;
    LocalUpdateRequest m_request;
    QString m_target;
    std::optional<QString> m_fixture;
    std::unique_ptr<UniqueFd> m_lock;
    std::unique_ptr<RunningApp> m_application;
    QString m_updatesDir;
    std::optional<QString> m_staging;
    bool m_quitFlag = false;
    std::optional<QString> m_backup;
    std::unique_ptr<RunningApp> m_newInstance;
    QDateTime m_deadline;
    bool m_started = false;
    bool m_ended = false;
    bool m_busy = false;
    bool m_cancelled = false;
    bool m_terminating = false;
    QString m_message = QStringLiteral("正在准备更新…");
    bool m_buttonEnabled = true;
    bool m_isResult = false;
    bool m_progressRunning = true;
    std::vector<TimerKit::CancelAction> m_pending;
    // Set by terminate(); the verification task reads it from its own thread.
    std::shared_ptr<std::atomic<bool>> m_stopVerification = std::make_shared<std::atomic<bool>>(false);
};
