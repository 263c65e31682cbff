/*
 * Holds at most one playback and follows it with a timer that onTick arms again for as long as the
 * file plays. toggle and seek go through load when they need a file opened; the engine's answer is
 * accepted only if no later load or stop has raised the generation counter. syncProgress copies
 * position and length out of the playback, so the getters and timeText read stored values that are
 * as fresh as the last sync.
 */
#include "Editor/Focus/FocusAudioPlayer.h"

#include "Editor/Media/AudioPlaybackEngine.h"

#include <algorithm>
#include <cmath>

namespace {

QString formatSeconds(double seconds)
{
    // Casting a non-finite value to an integer is undefined, so it counts as 0. Otherwise the
    // fraction is cut: 75.9 becomes 75 and reads 1:15.
    const long long whole = std::isfinite(seconds) ? static_cast<long long>(seconds) : 0;
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

} // namespace

FocusAudioPlayer::FocusAudioPlayer(AudioPlaybackEngine &engine, TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent), m_engine(engine), m_scheduler(std::move(scheduler))
{
}

FocusAudioPlayer::~FocusAudioPlayer()
{
    // The waiting tick captures this, so it must be cancelled before the player goes.
    stopTimer();
}

void FocusAudioPlayer::toggle(const QString &name, const QString &filePath)
{
    if (m_playingName == name && m_playback) {
        // Only the name is dropped; the playback and the last synced position stay, so the time
        // text keeps standing where the pause came.
        m_playback->pause();
        m_playingName.reset();
        stopTimer();
        Q_EMIT changed();
        return;
    }
    // A pause forgot which file played, so playing again starts the file anew.
    load(name, filePath, [this] {
        m_playback->play();
        syncProgress();
        startTimer();
    });
}

void FocusAudioPlayer::seek(double fraction, const QString &name, const QString &filePath, bool autoPlay)
{
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // Both paths have m_playback set before this runs: the direct one checks it, and load assigns
    // it first. A fraction of 0.5 in an 80 second file moves to second 40.
    auto apply = [this, clamped, autoPlay] {
        m_playback->setPosition(clamped * m_playback->duration());
        syncProgress();
        if (autoPlay) {
            m_playback->play();
            startTimer();
        }
    };
    if (m_playback && m_playingName == name) {
        apply();
        return;
    }
    load(name, filePath, apply);
}

void FocusAudioPlayer::stop()
{
    // Makes a load still under way drop its result, so no file starts up after the stop.
    ++m_loadGeneration;
    if (m_playback)
        m_playback->stop();
    m_playback.reset();
    m_playingName.reset();
    stopTimer();
    m_currentTime = m_duration = m_progress = 0;
    Q_EMIT changed();
}

QString FocusAudioPlayer::timeText() const
{
    return formatSeconds(m_currentTime) + QStringLiteral(" / ") + formatSeconds(m_duration);
}

void FocusAudioPlayer::load(const QString &name, const QString &filePath, Loaded then)
{
    // Opening A and then B gives them 1 and 2; when A's answer arrives, 1 no longer matches and it
    // is discarded, whichever file opened faster.
    const quint64 generation = ++m_loadGeneration;
    m_engine.open(filePath, this,
                  [this, generation, name, then = std::move(then)](std::unique_ptr<AudioPlayback> playback,
                                                                   const QString &error) {
                      if (generation != m_loadGeneration)
                          return; // a newer request or a stop came meanwhile
                      if (!playback) {
                          Q_EMIT failed(error);
                          return;
                      }
                      // The former playback runs on until its successor has opened, and is stopped
                      // here so that the two never sound together.
                      if (m_playback)
                          m_playback->stop();
                      m_playback = std::move(playback);
                      m_playingName = name;
                      // The callback relies on the playback and name set just above; changed
                      // follows it, so listeners read values already synced.
                      then();
                      Q_EMIT changed();
                  });
}

void FocusAudioPlayer::syncProgress()
{
    if (!m_playback) {
        m_currentTime = m_duration = m_progress = 0;
        return;
    }
    m_currentTime = m_playback->position();
    m_duration = m_playback->duration();
    m_progress = m_duration > 0 ? m_currentTime / m_duration : 0;
}

void FocusAudioPlayer::startTimer()
{
    // Cancelling first keeps a single tick waiting, however often playback is started.
    stopTimer();
    m_cancelTick = m_scheduler(this, tick, [this] {
        // This tick has fired, so its cancel action is forgotten before onTick may store the next
        // one.
        m_cancelTick = nullptr;
        onTick();
    });
}

void FocusAudioPlayer::stopTimer()
{
    if (m_cancelTick) {
        m_cancelTick();
        m_cancelTick = nullptr;
    }
}

void FocusAudioPlayer::onTick()
{
    syncProgress();
    if (m_playback && !m_playback->isPlaying()) {
        // Played to the end: back to the start, and no row shows as playing.
        if (m_playback->hasEnded()) {
            // The rewind comes before the sync, so the stored position and progress read 0 when
            // changed goes out.
            m_playback->setPosition(0);
            m_playingName.reset();
            syncProgress();
        }
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    startTimer();
}
