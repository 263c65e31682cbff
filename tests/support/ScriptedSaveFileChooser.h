#pragma once

#include "Editor/Sharing/SaveFileChooser.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// A save panel with a scripted answer: records each request and answers at once with
// `answer` (nullopt = cancelled), or holds the answer until answerPending() when `deferred`.
class ScriptedSaveFileChooser : public SaveFileChooser {
public:
    std::optional<QString> answer;
    bool deferred = false;
    std::vector<SaveFileRequest> requests;
    std::vector<QWidget *> windows;

    void choose(QWidget *window, const SaveFileRequest &request,
                std::function<void(std::optional<QString> path)> done) override
    {
        requests.push_back(request);
        windows.push_back(window);
        if (deferred)
            m_pending = std::move(done);
        else
            done(answer);
    }

    bool hasPending() const { return bool(m_pending); }
    void answerPending(std::optional<QString> path)
    {
        auto done = std::exchange(m_pending, nullptr);
        if (done)
            done(std::move(path));
    }

private:
    std::function<void(std::optional<QString>)> m_pending;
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
