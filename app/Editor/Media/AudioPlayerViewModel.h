#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AudioPlayback;
class AudioPlaybackEngine;

// The audio player of one memo card: one file at a time, what its rows show (the current
// file, playing or not, position, length, progress) and the actions of the rows. The
// playback is made on the first play and dropped by stop(), so an idle card holds none.
// Opening a file answers later; until then the current playback and every published value
// stay as they were, and a failed open changes nothing. While playing, the position is
// polled every 0.1 s on the scheduler; otherwise nothing runs. Main thread only.
class AudioPlayerViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{100};

    // `engine` defaults to the application's shared one.
    explicit AudioPlayerViewModel(TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(),
                                  AudioPlaybackEngine *engine = nullptr, QObject *parent = nullptr);
    ~AudioPlayerViewModel() override;

    const std::optional<QString> &activeFilename() const { return m_activeFilename; }
    bool isPlaying() const { return m_playing; }
    double progress() const { return m_progress; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool isActive(const QString &filename) const { return m_activeFilename == filename; }

    // Receives the user-facing failure texts.
    std::function<void(const QString &message)> onError;

    // Pauses the file when it is the current one and plays; plays it otherwise.
    void toggle(const QString &filePath, const QString &filename);
    // Makes the file current (reusing its playback when it already is) and plays it.
    void play(const QString &filePath, const QString &filename);
    // Makes the file current, moves to `fraction` (clamped to 0...1) of its length and
    // plays from there when `autoPlay`.
    void seek(double fraction, const QString &filePath, const QString &filename, bool autoPlay);
    // Ends playback, drops the playback and returns every value to its initial state.
    void stop();

    // Minutes and two-digit seconds, rounded to the nearest second; "0:00" for anything
    // that is not a finite number above 0. Minutes are not capped: 4530 s is "75:30".
    static QString formatTime(double seconds);

Q_SIGNALS:
    // Any published value changed.
    void changed();

private:
    using Then = std::function<void()>;

    // Runs `then` once the file is current; on failure reports `errorPrefix` + reason.
    void withPlayer(const QString &filePath, const QString &filename, const QString &errorPrefix, Then then);
    void startPlaying();
    void syncProgress();
    void startTimer();
    void stopTimer();
    void tick();

    TimerKit::Scheduler m_scheduler;
    AudioPlaybackEngine &m_engine;
    std::unique_ptr<AudioPlayback> m_player;
    std::optional<QString> m_activeFilename;
    bool m_playing = false;
    double m_progress = 0;
    double m_currentTime = 0;
    double m_duration = 0;
    TimerKit::CancelAction m_cancelTick;
    // Each open gets the next number; an answer for an older one than the latest is dropped.
    quint64 m_openSerial = 0;
};
