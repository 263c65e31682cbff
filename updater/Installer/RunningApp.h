#pragma once

#include <QString>
#include <optional>

// A running application process as the installer observes it, read afresh at every call.
class RunningApp {
public:
    virtual ~RunningApp() = default;

    virtual qint64 pid() const = 0;
    // The application folder the process runs from, links resolved; nothing when unknown.
    virtual std::optional<QString> bundlePath() const = 0;
    // The application identifier of that folder; nothing when unknown.
    virtual std::optional<QString> bundleIdentifier() const = 0;
    // Linux has no "finished launching": a relaunched application says so by creating its
    // ready file once its window is shown.
    virtual bool isFinishedLaunching() const = 0;
    virtual bool isTerminated() const = 0;
    // A polite request (SIGTERM); its result is not consulted.
    virtual void terminate() = 0;
};
