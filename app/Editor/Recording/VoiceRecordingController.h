#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Editor/DayFeed/RecordingController.h"
#include "Voice/TranscriptionResult.h"

#include <QFuture>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AudioRecorder;
class ScratchClaim;
class VoiceTranscriber;
class WorkExecutor;

// The recording controller of the composer and the focus editor: records into the folder
// its owner names, holding the recording from the press on and saying it is starting until
// the recorder hears the first sound (a pause, finish or cancel meanwhile applies to it;
// stopped before that sound, nothing is kept), counts the whole seconds of each running
// stretch from that sound on a steady clock (a timer only wakes it at each new second, so
// late timers never slow the count down), and on
// stop makes the recording's M4A off the main thread (RecordingFinisher), has the owner
// import it, transcribes it with a new transcriber and hands the transcript back. Every
// failure reaches the owner through onError and leaves the controller usable. A recording's
// files leave the recordings folder once its copy is held in the day and its transcription
// has ended (or, with the controller, been given up); a cancelled or abandoned one's at
// once, or once the work on them has ended; one that could not be made or imported stays,
// named by the owner's draft, and is saved again by the next press of the record button
// (the draft names one recording at a time). A copy the owner discards while it is
// transcribed ends its run at once: the transcription is told to stop and whatever it
// answers is dropped. While the owner's draft names a recording and
// no longer does its copy, the controller claims its files (ScratchClaim) against the
// start-up sweep of the recordings folder.
class VoiceRecordingController : public RecordingController {
    Q_OBJECT
public:
    // A new transcriber for each stopped recording; null (or no factory) when none can be made.
    using TranscriberFactory = std::function<std::unique_ptr<VoiceTranscriber>()>;
    // Time since a fixed moment that never jumps; only differences of it are used.
    using SteadyClock = std::function<std::chrono::milliseconds()>;
    static SteadyClock systemSteadyClock();
    // The work on a recording's files, each step a job on `executor`: its M4A made from
    // what the recorder left, and its files removed.
    struct FileWork {
        std::function<std::optional<QString>(const QString &recordingPath)> finish;
        std::function<void(const QString &recordingPath)> discard;
        WorkExecutor *executor = nullptr;
        // RecordingFinisher's on the process's worker pool.
        static FileWork standard();
    };

    VoiceRecordingController(std::unique_ptr<AudioRecorder> recorder, TranscriberFactory transcribers,
                             TimerKit::Scheduler scheduler, SteadyClock clock = systemSteadyClock(),
                             FileWork files = FileWork::standard(), QObject *parent = nullptr);
    ~VoiceRecordingController() override;

    bool isRecording() const override { return m_isRecording; }
    bool isStartingRecording() const override { return m_isRecording && m_isStarting; }
    bool isRecordingPaused() const override { return m_isPaused; }
    bool isTranscribing() const override { return m_isTranscribing; }
    std::optional<QString> transcriptionStatus() const override { return m_transcriptionStatus; }
    int recordingSeconds() const override { return m_recordingSeconds; }
    std::optional<QString> activeDraftRecordingPath() const override { return m_activeDraftRecordingPath; }
    void setActiveDraftRecordingPath(const std::optional<QString> &path) override;

    void openRecordingPopover() override;
    void stopRecordingAndTranscribe() override;
    void cancelRecording() override;
    void pauseRecording() override;
    void resumeRecording() override;
    void finishRecordingRequest() override;
    void abandonRecordings() override;

protected:
    QFuture<LeftRecording> recoverRecording(const QString &path) override;
    // Stops their transcriptions; the one shown ends at once, its answer dropped.
    void endWorkOnCopies(const QStringList &storedNames) override;

private:
    void startRecordingTimer();
    void scheduleNextTick();
    // The seconds of the running stretch as the clock has them now.
    void countElapsedSeconds();
    void stopRecordingTimer();
    // The stop run's state, for a recording stopped now or saved again.
    void beginStopRun();
    void finishStoppedRecording(const QString &capture);
    void importStoppedRecording(const QString &capture, const QString &m4a);
    void transcribe(const QString &capture, const QString &m4a, const QString &storedName);
    // The transcript, or what went wrong, to the owner.
    void handOverTranscription(QFuture<TranscriptionResult> &finished, const QString &storedName);
    void endStopRun();
    // Removes the recording's files off the main thread, once the draft changes queued
    // before it have run.
    void discardRecording(const QString &capture) const;
    // Removes them once `work` on them has ended, whether or not this controller is still
    // there to hear of it.
    void discardOnceEnded(QFuture<void> work, const QString &capture) const;
    // The job either runs on the executor.
    static std::function<void()> removal(const std::function<void(const QString &)> &discard, const QString &capture);

    std::unique_ptr<AudioRecorder> m_recorder;
    TranscriberFactory m_transcribers;
    FileWork m_files;
    TimerKit::Scheduler m_scheduler;
    SteadyClock m_clock;
    TimerKit::CancelAction m_cancelTick;
    // The running stretch: when it began, and the seconds counted before it. A pause drops
    // the fraction of a second it ends in.
    std::optional<std::chrono::milliseconds> m_runningSince;
    int m_secondsBeforeRun = 0;
    // Transcribers of runs still going, with the copy each transcribes; dropping one stops
    // its work between pieces.
    struct RunningTranscription {
        std::unique_ptr<VoiceTranscriber> transcriber;
        QString storedName;
    };
    std::vector<RunningTranscription> m_runningTranscriptions;
    // The copy whose transcription the state shows.
    std::optional<QString> m_transcribingCopy;
    // The recordings whose copies are held and whose transcriptions still run, each claimed:
    // removed when its run ends, or when the controller goes.
    std::map<QString, std::unique_ptr<ScratchClaim>> m_transcribedCaptures;
    // The stopped recording of the stop run not yet imported, and the work on it under way
    // (making its M4A, then its import).
    std::optional<QString> m_unimportedCapture;
    QFuture<void> m_stopRunWork;
    quint64 m_stopRunSteps = 0;
    // The owner discarded its changes: nothing more is imported, and what is left goes.
    bool m_abandoned = false;

    bool m_isRecording = false;
    // The recording held has not had its first sound yet.
    bool m_isStarting = false;
    bool m_isPaused = false;
    bool m_isTranscribing = false;
    std::optional<QString> m_transcriptionStatus;
    int m_recordingSeconds = 0;
    std::optional<QString> m_activeDraftRecordingPath;
};
