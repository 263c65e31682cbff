/*
 * Lets a test decide when an audio load ends and what it yields. open() only queues the request;
 * finishLoading() later walks the queue and calls each callback with either a playback or the
 * reason given to failFile(). A playback and the engine's list share one State, so what the code
 * under test does to the playback shows in playbacks(), and what the test writes into the state
 * shows in the playback. No clock runs here: the position moves only when a setter, stop() or the
 * test changes it.
 */
#pragma once

#include "Editor/Media/AudioPlaybackEngine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// An AudioPlaybackEngine whose loads the test answers itself. Every playback it hands out
// stays observable through its state after the caller dropped it. Install it with
// AudioPlaybackEngine::setShared() (FakeAudioPlaybackEngine::Installed does both ways).
class FakeAudioPlaybackEngine final : public AudioPlaybackEngine {
public:
    struct State {
        QString filePath;
        bool playing = false;
        double position = 0;
        double duration = 0;
        bool alive = true;
        int playCount = 0;
    };

    // The end sets the shared engine to null, not to the one set before, so an inner install that
    // ends also takes away the outer one.
    struct Installed {
        FakeAudioPlaybackEngine &engine;
        explicit Installed(FakeAudioPlaybackEngine &e) : engine(e) { AudioPlaybackEngine::setShared(&e); }
        ~Installed() { AudioPlaybackEngine::setShared(nullptr); }
        Installed(const Installed &) = delete;
        Installed &operator=(const Installed &) = delete;
    };

    // Length given to every playback that loads.
    double durationOnLoad = 10.0;

    void open(const QString &filePath, QObject *context, Opened done) override
    {
        m_opened.append(filePath);
        m_pending.push_back({filePath, QPointer<QObject>(context), std::move(done)});
    }

    // Makes `filePath` fail to load with `reason` from now on.
    void failFile(const QString &filePath, const QString &reason) { m_failures.push_back({filePath, reason}); }

    // Answers every load asked so far, as the platform would once loading ended.
    void finishLoading()
    {
        // The queue is taken away first because a callback may call open() again; that load then
        // waits for the next finishLoading() instead of growing the vector under the loop.
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto &load : pending) {
            // A context destroyed while its load was pending gets no answer. A null context given
            // to open() looks the same here, so its callback is never run.
            if (!load.context)
                continue;
            const QString reason = failureFor(load.filePath);
            // An empty reason means success, so a failFile() call needs a reason with text to have
            // an effect.
            if (!reason.isEmpty()) {
                load.done(nullptr, reason);
                continue;
            }
            auto state = std::make_shared<State>();
            state->filePath = load.filePath;
            state->duration = durationOnLoad;
            // Recorded before the callback runs, so last() already returns this state inside it.
            m_states.push_back(state);
            load.done(std::make_unique<Playback>(state), QString());
        }
    }

    int pendingCount() const { return int(m_pending.size()); }
    // Every path asked for, in order.
    const QStringList &opened() const { return m_opened; }
    // Every playback handed out, in order.
    const std::vector<std::shared_ptr<State>> &playbacks() const { return m_states; }
    std::shared_ptr<State> last() const { return m_states.empty() ? nullptr : m_states.back(); }
    int aliveCount() const
    {
        int count = 0;
        for (const auto &state : m_states)
            count += state->alive;
        return count;
    }

private:
    class Playback final : public AudioPlayback {
    public:
        explicit Playback(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        ~Playback() override
        {
            m_state->alive = false;
            m_state->playing = false;
        }
        QString filePath() const override { return m_state->filePath; }
        void play() override
        {
            m_state->playing = true;
            ++m_state->playCount;
        }
        void pause() override { m_state->playing = false; }
        void stop() override
        {
            m_state->playing = false;
            m_state->position = 0;
        }
        bool isPlaying() const override { return m_state->playing; }
        double position() const override { return m_state->position; }
        void setPosition(double seconds) override { m_state->position = seconds; }
        double duration() const override { return m_state->duration; }
        // Reaching the end is not enough while playing is true: at position 10 of 10 the test must
        // also clear playing. A playback paused at 4 of 10 has not ended.
        bool hasEnded() const override { return !m_state->playing && m_state->position >= m_state->duration; }

    private:
        std::shared_ptr<State> m_state;
    };

    struct Load {
        QString filePath;
        QPointer<QObject> context;
        Opened done;
    };

    QString failureFor(const QString &filePath) const
    {
        // The first match wins, so a second failFile() for the same path does not change the
        // reason.
        for (const auto &[path, reason] : m_failures)
            if (path == filePath)
                return reason;
        return {};
    }

    std::vector<Load> m_pending;
    std::vector<std::pair<QString, QString>> m_failures;
    std::vector<std::shared_ptr<State>> m_states;
    QStringList m_opened;
};
