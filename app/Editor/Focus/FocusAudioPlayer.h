#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class AudioPlayback;
class AudioPlaybackEngine;

// The focus editor's one audio player for all its audio rows: which file plays, its
// position and length, kept current ten times a second while it plays. A file that fails
// to load changes nothing but reports its reason. Main thread only.
class FocusAudioPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tick{100};

    FocusAudioPlayer(AudioPlaybackEngine &engine, TimerKit::Scheduler scheduler, QObject *parent = nullptr);
    ~FocusAudioPlayer() override;

    // The stored name of the file that plays; nothing when paused, ended or stopped.
    const std::optional<QString> &playingName() const { return m_playingName; }
    double progress() const { return m_progress; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }

    // Pauses the name when it plays; otherwise loads its file and plays it from the start.
    void toggle(const QString &name, const QString &filePath);
    // Moves to a fraction of the file's length, loading it first unless it is the one
    // playing; starts playing when `autoPlay`.
    void seek(double fraction, const QString &name, const QString &filePath, bool autoPlay);
    // Drops the player and resets every value.
    void stop();

    // "m:ss / m:ss" of the position and length, each cut to whole seconds.
    QString timeText() const;

Q_SIGNALS:
    void changed();
    void failed(const QString &reason);

private:
    using Loaded = std::function<void()>;
    void load(const QString &name, const QString &filePath, Loaded then);
    void syncProgress();
    void startTimer();
    void stopTimer();
    void onTick();

    AudioPlaybackEngine &m_engine;
    TimerKit::Scheduler m_scheduler;
    std::unique_ptr<AudioPlayback> m_playback;
    std::optional<QString> m_playingName;
    double m_progress = 0;
    double m_currentTime = 0;
    double m_duration = 0;
    TimerKit::CancelAction m_cancelTick;
    // Only the newest load may take over.
    quint64 m_loadGeneration = 0;
};
