/*
 * Plays one file at a time and publishes its state through the changed signal. play() and seek()
 * go through withPlayer(), which reuses the current playback or opens a new one and then runs the
 * requested step. startPlaying() arms a one-shot timer, and tick() reads the position and arms the
 * next one for as long as the player reports that it is playing. m_openSerial ties the late
 * answers of the engine to the latest request.
 */
#include "Editor/Media/AudioPlayerViewModel.h"

#include "Editor/Media/AudioPlaybackEngine.h"

#include <algorithm>
#include <cmath>

// The engine is bound here for the model's whole life: a later setShared() does not reach it, and
// the engine must outlive the model.
AudioPlayerViewModel::AudioPlayerViewModel(TimerKit::Scheduler scheduler, AudioPlaybackEngine *engine, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler)), m_engine(engine ? *engine : AudioPlaybackEngine::shared())
{
}

AudioPlayerViewModel::~AudioPlayerViewModel()
{
    // Cancels the pending tick, whose callback captures this model.
    stopTimer();
}

void AudioPlayerViewModel::toggle(const QString &filePath, const QString &filename)
{
    if (m_playing && m_activeFilename == filename && m_player) {
        // The playback and the current filename stay, so the next toggle() finds them in
        // withPlayer() and resumes from the same position.
        m_player->pause();
        m_playing = false;
        stopTimer();
        Q_EMIT changed();
        return;
    }
    play(filePath, filename);
}

void AudioPlayerViewModel::play(const QString &filePath, const QString &filename)
{
    withPlayer(filePath, filename, QStringLiteral("音频播放失败："), [this] { startPlaying(); });
}

void AudioPlayerViewModel::seek(double fraction, const QString &filePath, const QString &filename, bool autoPlay)
{
    // The finite test has to come first, because clamp would let NaN through. 1.3 becomes 1, and
    // NaN or infinity becomes 0.
    const double clamped = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    withPlayer(filePath, filename, QStringLiteral("音频跳转失败："), [this, clamped, autoPlay] {
        m_player->setPosition(clamped * m_player->duration());
        syncProgress();
        if (autoPlay)
            startPlaying();
        else
            Q_EMIT changed();
    });
}

void AudioPlayerViewModel::stop()
{
    // An open still under way must not bring a player back.
    ++m_openSerial;
    if (m_player)
        m_player->stop();
    m_player.reset();
    m_playing = false;
    m_activeFilename.reset();
    stopTimer();
    m_currentTime = 0;
    m_duration = 0;
    m_progress = 0;
    Q_EMIT changed();
}

QString AudioPlayerViewModel::formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00");
    // Rounds before splitting, so the seconds never show as 60: 59.6 s becomes 60 and reads
    // "1:00".
    const long long whole = std::llround(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void AudioPlayerViewModel::withPlayer(const QString &filePath, const QString &filename, const QString &errorPrefix,
                                      Then then)
{
    if (m_player && m_player->filePath() == filePath && m_activeFilename == filename) {
        ++m_openSerial; // the latest request wins over an open still under way
        then();
        return;
    }
    // If request 4 is still opening when request 5 or stop() raises the number, the answer to 4 no
    // longer matches and is dropped, its error included.
    const quint64 serial = ++m_openSerial;
    m_engine.open(filePath, this,
                  [this, serial, filename, errorPrefix, then = std::move(then)](std::unique_ptr<AudioPlayback> playback,
                                                                                const QString &error) {
                      if (serial != m_openSerial)
                          return;
                      if (!playback) {
                          if (onError)
                              onError(errorPrefix + error);
                          return;
                      }
                      // Dropping the previous playback ends it; its timer, if any, keeps
                      // running and now polls the new one.
                      m_player = std::move(playback);
                      m_activeFilename = filename;
                      m_playing = false;
                      // Reads the new file's values before the next step, as startPlaying() emits
                      // changed without reading them itself.
                      syncProgress();
                      then();
                  });
}

void AudioPlayerViewModel::startPlaying()
{
    m_player->play();
    m_playing = true;
    startTimer();
    Q_EMIT changed();
}

void AudioPlayerViewModel::syncProgress()
{
    if (!m_player) {
        m_currentTime = 0;
        m_duration = 0;
        m_progress = 0;
        return;
    }
    m_currentTime = m_player->position();
    m_duration = m_player->duration();
    // An unknown length of 0 gives progress 0 instead of a division by zero, and the clamp covers
    // a position past the length. 30 s of 120 s is 0.25.
    m_progress = m_duration > 0 ? std::clamp(m_currentTime / m_duration, 0.0, 1.0) : 0;
}

void AudioPlayerViewModel::startTimer()
{
    stopTimer();
    m_cancelTick = m_scheduler(this, pollInterval, [this] {
        // This timer has fired, so its cancel action is cleared first; otherwise startTimer(),
        // called from tick(), would cancel a timer that is already done.
        m_cancelTick = nullptr;
        tick();
    });
}

void AudioPlayerViewModel::stopTimer()
{
    if (m_cancelTick) {
        m_cancelTick();
        m_cancelTick = nullptr;
    }
}

void AudioPlayerViewModel::tick()
{
    syncProgress();
    if (!m_player) {
        Q_EMIT changed();
        return;
    }
    if (m_player->isPlaying()) {
        startTimer();
        Q_EMIT changed();
        return;
    }
    // Ended, at the end of the file or stopped from outside: the file stays current and
    // plays again from its start.
    m_playing = false;
    if (m_player->hasEnded()) {
        m_player->setPosition(0);
        // Read again after the rewind, so that the rows show the start of the file and not its
        // end.
        syncProgress();
    }
    Q_EMIT changed();
}
