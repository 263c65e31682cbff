/*
 * Stands in for the system side of the installer, so its sequence can be tested without real
 * processes or files. A test shares FakeProcessState objects with the platform, which hands out
 * FakeRunningApp handles that read them live. Launches are taken from a queue and recorded, while
 * verification and swap are answered by functions the test sets.
 */
#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "updater/Installer/InstallerPlatform.h"

#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

// A process the tests steer: what the sequence reads of it is what the test set last.
struct FakeProcessState {
    qint64 pid = 0;
    std::optional<QString> bundle;
    std::optional<QString> identifier = QStringLiteral("com.corvane.Zavelo");
    bool finishedLaunching = false;
    bool terminated = false;
    // Set to false for a process that is asked to quit but keeps running.
    bool quitsOnTerminate = true;
    int terminateRequests = 0;
};

// Several handles may share one state, so a change made by the test shows at once in handles that
// were given out earlier.
class FakeRunningApp : public RunningApp {
public:
    explicit FakeRunningApp(std::shared_ptr<FakeProcessState> state) : m_state(std::move(state)) {}
    qint64 pid() const override { return m_state->pid; }
    std::optional<QString> bundlePath() const override { return m_state->bundle; }
    std::optional<QString> bundleIdentifier() const override { return m_state->identifier; }
    bool isFinishedLaunching() const override { return m_state->finishedLaunching; }
    bool isTerminated() const override { return m_state->terminated; }
    void terminate() override
    {
        // Counted before the decision, so a request that the process ignores is recorded too.
        ++m_state->terminateRequests;
        if (m_state->quitsOnTerminate)
            m_state->terminated = true;
    }

private:
    std::shared_ptr<FakeProcessState> m_state;
};

class FakeInstallerPlatform : public InstallerPlatform {
public:
    std::map<qint64, std::shared_ptr<FakeProcessState>> processes;
    // What each launch yields, in order; a null entry makes the launch throw "launch failed".
    QList<std::shared_ptr<FakeProcessState>> launches;
    QStringList opened;
    QStringList readyFiles;
    QList<std::shared_ptr<FakeProcessState>> launched;
    bool runningCopy = false;
    // This function and swapResult must be set before verify or swap is called; calling an empty
    // std::function throws.
    std::function<QFuture<QString>()> verifyResult;
    std::function<QFuture<QString>(const QString &staging, const QString &target, const LocalUpdateRequest &)> swapResult;

    std::unique_ptr<RunningApp> processById(qint64 pid) override
    {
        // A terminated process is reported like an unknown one, although its entry stays in the
        // map.
        const auto found = processes.find(pid);
        if (found == processes.end() || found->second->terminated)
            return nullptr;
        return std::make_unique<FakeRunningApp>(found->second);
    }
    std::unique_ptr<RunningApp> openApp(const QString &bundlePath, const std::optional<QString> &,
                                        const QString &readyFile) override
    {
        // Recorded before the launch can fail, so failed attempts appear too, and equal positions
        // in both lists belong to the same attempt.
        opened.append(bundlePath);
        readyFiles.append(readyFile);
        // takeFirst needs a non-empty list. An exhausted queue therefore acts like a null entry
        // and makes the launch fail.
        std::shared_ptr<FakeProcessState> next = launches.isEmpty() ? nullptr : launches.takeFirst();
        if (!next)
            throw ZaveloError(QStringLiteral("launch failed"));
        // Only successful launches get here. They are not added to processes, so processById does
        // not find them unless the test enters them itself.
        launched.append(next);
        return std::make_unique<FakeRunningApp>(next);
    }
    // Also true while an instance this platform launched from that folder runs.
    bool isRunningCopy(const QString &bundlePath) override
    {
        for (const auto &instance : launched)
            if (!instance->terminated && instance->bundle == bundlePath)
                return true;
        return runningCopy;
    }
    qint64 ownPid() const override { return 999; }
    QString installerBundle() const override { return QStringLiteral("/helper.app"); }
    // The stop request the last verification was given.
    CancellationError::StopRequest verifyStop;
    QFuture<QString> verify(const QString &, const LocalUpdateRequest &, const QString &,
                            CancellationError::StopRequest stop) override
    {
        // Stored before verifyResult runs, so that function can already look at the stop request.
        verifyStop = std::move(stop);
        return verifyResult();
    }
    QFuture<QString> swap(const QString &staging, const QString &target, const LocalUpdateRequest &request) override
    {
        return swapResult(staging, target, request);
    }
};
