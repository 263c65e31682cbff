#pragma once

#include "Editor/Sharing/SaveFileChooser.h"
#include "Editor/Sharing/SaveTarget.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A save panel with a scripted answer: records each request and answers at once with
// `answer` (nullopt = cancelled), or holds the answer until answerPending() when `deferred`.
// saved() lists the paths whose callers reported the file written, in order.
class ScriptedSaveFileChooser : public SaveFileChooser {
public:
    std::optional<QString> answer;
    bool deferred = false;
    std::vector<SaveFileRequest> requests;
    std::vector<QWidget *> windows;

    void choose(QWidget *window, const SaveFileRequest &request,
                std::function<void(std::optional<SaveTarget> target)> done) override
    {
        requests.push_back(request);
        windows.push_back(window);
        if (deferred)
            m_pending = std::move(done);
        else
            done(target(answer));
    }

    bool hasPending() const { return bool(m_pending); }
    void answerPending(std::optional<QString> path)
    {
        auto done = std::exchange(m_pending, nullptr);
        if (done)
            done(target(path));
    }

    const std::vector<QString> &saved() const { return *m_saved; }

private:
    std::optional<SaveTarget> target(const std::optional<QString> &path) const
    {
        if (!path)
            return std::nullopt;
        // A write may end after the chooser has gone.
        return SaveTarget(*path, [saved = m_saved, written = *path] { saved->push_back(written); });
    }

    std::function<void(std::optional<SaveTarget>)> m_pending;
    std::shared_ptr<std::vector<QString>> m_saved = std::make_shared<std::vector<QString>>();
};

// Installs a scripted chooser for the lifetime of the object.
class ScopedSaveFileChooser : public ScriptedSaveFileChooser {
public:
    ScopedSaveFileChooser() : m_previous(SaveFileChooser::setShared(this)) {}
    ~ScopedSaveFileChooser() override { SaveFileChooser::setShared(m_previous); }
    ScopedSaveFileChooser(const ScopedSaveFileChooser &) = delete;
    ScopedSaveFileChooser &operator=(const ScopedSaveFileChooser &) = delete;

private:
    SaveFileChooser *m_previous;
};
