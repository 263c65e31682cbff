#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Voice/AudioRecorder.h"

#include <QObject>
#include <QPromise>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// AudioRecorder on Qt Multimedia: the default audio input recorded as Opus in a Matroska
// file. Matroska because Qt's MPEG-4 files (its "AAC" format is MPEG-4 too) are readable
// only once stopped, while a Matroska capture killed mid-recording reads up to shortly
// before the kill. A start touches Qt Multimedia only once it is ready (its first use
// readies GStreamer, for seconds in a new home: MediaFrameworkReadiness), never inside the
// caller's turn. Qt reports a failed start only after it has claimed to record, and
// finishes the file only after stop() has returned, so start waits for the first written
// sound (or an error) and stop and cancel wait for the stopped state; a capture is deleted
// only once stopped, as Qt writes it up to then. Each capture's name is claimed
// (ScratchClaim) from before Qt makes the file until it is deleted or its path handed over
// at stop, so the removal of recordings no draft names never takes one under way. Qt's
// recorder is only destroyed stopped: destroyed sooner, it turns the event loop until its
// file is finished. Now and then Qt's capture stays silent although it claims to record,
// more often on a busy machine, and stays so however long it is given, while a capture that
// works hears within about two seconds even in a sanitizer build on two busy cores: an
// attempt that hears nothing in time is dropped with its file and the capture built afresh,
// every attempt waiting the same time.
// Nothing heard after the quit is asked for (ProcessStop) is kept: a recording's capture
// stops there, for the wind-down to finish its file, and a start still under way ends
// cancelled, its capture dropped. Main thread only.
class MicrophoneRecorder : public QObject, public AudioRecorder {
    Q_OBJECT
public:
    struct Timeouts {
        // How long each attempt waits for its first sound, and how many fresh captures a start
        // tries: seven of 5 s, 35 s in all.
        std::chrono::milliseconds start{5'000};
        int startAttempts = 7;
        std::chrono::milliseconds stop{10'000};
    };

    // Finishes once Qt Multimedia may be used (MediaFrameworkReadiness::ready).
    using FrameworkReady = std::function<QFuture<void>()>;

    explicit MicrophoneRecorder(QObject *parent = nullptr);
    MicrophoneRecorder(QObject *parent, Timeouts timeouts, TimerKit::Scheduler scheduler,
                       FrameworkReady frameworkReady = standardFrameworkReady());
    static FrameworkReady standardFrameworkReady();
    ~MicrophoneRecorder() override;

    QFuture<QString> startRecording(const std::optional<QString> &directory) override;
    QFuture<void> pauseRecording() override;
    QFuture<void> resumeRecording() override;
    QFuture<QString> stopRecording() override;
    QFuture<void> cancelRecording() override;
    bool isHoldingRecording() const override;
    bool isIdle() const override;
    QFuture<void> windDown() override;

private:
    class Recording;
    struct Start;

    void attemptStart(const std::shared_ptr<Start> &start);
    // Sets the attempt's capture going and answers the start once it has sound.
    void recordAttempt(const std::shared_ptr<Start> &start, Recording *recording);
    // Ends the start under way with `error`; nothing is held any more.
    void failStart(const std::shared_ptr<Start> &start, const std::exception_ptr &error);
    // Ends the start under way cancelled.
    void cancelStart(std::shared_ptr<Start> start);
    // At the quit request: a recording's capture stops.
    void stopCapturingForQuit();
    // The recording once its start has succeeded.
    Recording *started() const { return m_start ? nullptr : m_held; }
    // Stops `recording` (keeping or deleting its file) and deletes it once Qt has stopped.
    QFuture<void> settle(Recording *recording, bool keepFile);

    Timeouts m_timeouts;
    TimerKit::Scheduler m_scheduler;
    FrameworkReady m_frameworkReady;
    // The recording held from the start's attempt until stop or cancel.
    Recording *m_held = nullptr;
    // The start under way (waiting for Qt Multimedia, or for its attempt's first sound), if
    // any.
    std::shared_ptr<Start> m_start;
    // Recordings let go of and not yet stopped by Qt.
    int m_stopping = 0;
    // Wind-downs waiting for the recorder to be idle.
    std::vector<std::shared_ptr<QPromise<void>>> m_windDowns;
};
