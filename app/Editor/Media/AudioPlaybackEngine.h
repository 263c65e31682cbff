#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;

// One audio file opened for playback. Dropping it ends its playback.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;

    virtual QString filePath() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Seconds.
    virtual double position() const = 0;
    virtual void setPosition(double seconds) = 0;
    virtual double duration() const = 0;
    // Whether playback stopped because it reached the end of the file. Told by the player,
    // not by the position: the last position reported for compressed audio (AAC) can fall
    // tens of milliseconds short of the length.
    virtual bool hasEnded() const = 0;
};

// Opens audio files for playback. The platform player reports a bad file only after it has
// tried to load it, so opening answers later: the caller keeps what it plays until a new
// playback has loaded, and a failed open changes nothing.
class AudioPlaybackEngine {
public:
    // Exactly one of the two is set: the loaded playback, or one clear reason it failed.
    using Opened = std::function<void(std::unique_ptr<AudioPlayback> playback, const QString &error)>;

    virtual ~AudioPlaybackEngine() = default;

    // Answers once, later, on the main thread; never after `context` is gone.
    virtual void open(const QString &filePath, QObject *context, Opened done) = 0;

    // The application's engine (the platform player unless replaced, as tests do).
    static AudioPlaybackEngine &shared();
    // Replaces the shared engine; null restores the platform one. Not owned.
    static void setShared(AudioPlaybackEngine *engine);
};
