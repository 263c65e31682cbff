#include "Editor/Recording/VoiceRecordingController.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/ScratchClaim.h"
#include "Editor/Card/FutureFailure.h"
#include "Voice/AudioRecorder.h"
#include "Voice/RecorderError.h"
#include "Voice/RecorderHandOff.h"
#include "Voice/RecordingFinisher.h"
#include "Voice/TranscriberError.h"
#include "Voice/VoiceTranscriber.h"

#include <QFuture>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

namespace {

constexpr std::chrono::milliseconds voiceRecordingSecond{1000};

// The error a finished future carries: its exception, a cancellation for a future given up
// without a result, or null on success.
template <typename T>
std::exception_ptr voiceRecordingFailure(QFuture<T> &finished)
{
    try {
        finished.waitForFinished();
        if (finished.isCanceled())
            return std::make_exception_ptr(CancellationError());
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// What a failed transcription of a saved recording is reported with.
QString transcriptionFailurePrefix()
{
    return QStringLiteral("录音已保存，转文字失败：");
}

// Whether the failure says the recording holds nothing playable.
bool voiceRecordingUnplayable(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RecorderError &error) {
        return error.kind() == RecorderError::Kind::unplayable;
    } catch (...) {
        return false;
    }
}

} // namespace

VoiceRecordingController::SteadyClock VoiceRecordingController::systemSteadyClock()
{
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

VoiceRecordingController::FileWork VoiceRecordingController::FileWork::standard()
{
    return {&RecordingFinisher::finish, &RecordingFinisher::discard, &Background::sharedExecutor()};
}

VoiceRecordingController::VoiceRecordingController(std::unique_ptr<AudioRecorder> recorder,
                                                   TranscriberFactory transcribers, TimerKit::Scheduler scheduler,
                                                   SteadyClock clock, FileWork files, QObject *parent)
    : RecordingController(parent), m_recorder(std::move(recorder)), m_transcribers(std::move(transcribers)),
      m_files(std::move(files)), m_scheduler(std::move(scheduler)), m_clock(std::move(clock))
{
}

VoiceRecordingController::~VoiceRecordingController()
{
    if (m_cancelTick)
        std::exchange(m_cancelTick, nullptr)();
    // The owner's teardown must not stop the recorder (it may turn the event loop): a
    // recording under way ends from the event loop, its file kept for the owner's draft.
    if (!m_recorder->isIdle())
        RecorderHandOff::shared().take(std::move(m_recorder));
    // Transcriptions stop with the controller; their recordings' copies are held.
    for (const auto &[capture, claim] : m_transcribedCaptures)
        discardRecording(capture);
    if (m_abandoned) {
        // Nothing of a discarded recording is kept, whatever still works on it.
        if (m_unimportedCapture)
            discardOnceEnded(m_stopRunWork, *m_unimportedCapture);
        const QMap<QString, QFuture<LeftRecording>> takeBacks = takeBacksUnderWay();
        for (auto it = takeBacks.cbegin(); it != takeBacks.cend(); ++it)
            discardOnceEnded(QFuture<void>(it.value()), it.key());
    }
}

void VoiceRecordingController::setActiveDraftRecordingPath(const std::optional<QString> &path)
{
    if (m_activeDraftRecordingPath == path)
        return;
    m_activeDraftRecordingPath = path;
    Q_EMIT stateChanged();
}

void VoiceRecordingController::openRecordingPopover()
{
    if (m_isRecording || m_isTranscribing)
        return;
    // The owner's draft names one recording at a time: the left one it names until its copy
    // is held, or the new one.
    if (isTakingBackRecording()) {
        reportError(takeBackBusyMessage());
        return;
    }
    if (m_activeDraftRecordingPath) {
        // A recording whose saving failed is saved again first; the next press records.
        beginStopRun();
        finishStoppedRecording(*m_activeDraftRecordingPath);
        return;
    }
    // Without a folder from the owner the recorder uses its own private folder.
    std::optional<QString> folder;
    try {
        if (onRecordingsDir())
            folder = onRecordingsDir()();
    } catch (...) {
        reportError(ZaveloError::describe(std::current_exception()));
        return;
    }
    // The recording is held from the press: its controls show at once, saying the
    // microphone is starting until the recorder hears the first sound (which can take
    // seconds), and the seconds count from that sound.
    m_isRecording = true;
    m_isStarting = true;
    m_isPaused = false;
    m_recordingSeconds = 0;
    Q_EMIT stateChanged();
    // A start a cancel ends never answers here: the cancel's own answer resets the state.
    m_recorder->startRecording(folder).then(this, [this](QFuture<QString> started) {
        m_isStarting = false;
        if (const std::exception_ptr failure = voiceRecordingFailure(started)) {
            m_isRecording = false;
            m_isPaused = false;
            Q_EMIT stateChanged();
            reportError(ZaveloError::describe(failure));
            return;
        }
        // The draft names the recording once it holds sound.
        m_activeDraftRecordingPath = started.result();
        Q_EMIT stateChanged();
        draftSaved();
        // Paused while it started: the recorder pauses now.
        if (m_isPaused)
            pauseRecording();
        else
            startRecordingTimer();
    });
}

void VoiceRecordingController::pauseRecording()
{
    stopRecordingTimer();
    // Paused before its first sound: the recorder pauses once it has started.
    if (isStartingRecording()) {
        m_isPaused = true;
        Q_EMIT stateChanged();
        return;
    }
    m_recorder->pauseRecording().then(this, [this](QFuture<void> paused) {
        if (const std::exception_ptr failure = voiceRecordingFailure(paused)) {
            reportError(ZaveloError::describe(failure));
            return;
        }
        m_isPaused = true;
        Q_EMIT stateChanged();
    });
}

void VoiceRecordingController::resumeRecording()
{
    // A running recording has nothing to resume; a second timer would count twice.
    if (m_isRecording && !m_isPaused)
        return;
    if (isStartingRecording()) {
        m_isPaused = false;
        Q_EMIT stateChanged();
        return;
    }
    m_recorder->resumeRecording().then(this, [this](QFuture<void> resumed) {
        if (const std::exception_ptr failure = voiceRecordingFailure(resumed)) {
            reportError(ZaveloError::describe(failure));
            return;
        }
        m_isPaused = false;
        Q_EMIT stateChanged();
        startRecordingTimer();
    });
}

void VoiceRecordingController::finishRecordingRequest()
{
    if (!m_isRecording)
        return;
    if (m_isPaused)
        stopRecordingAndTranscribe();
    else
        pauseRecording();
}

void VoiceRecordingController::beginStopRun()
{
    m_isRecording = false;
    m_isPaused = false;
    m_isTranscribing = true;
    m_transcriptionStatus = QStringLiteral("正在保存录音...");
    Q_EMIT stateChanged();
}

void VoiceRecordingController::stopRecordingAndTranscribe()
{
    // Stopped before its first sound: there is nothing to keep.
    if (isStartingRecording()) {
        cancelRecording();
        return;
    }
    stopRecordingTimer();
    beginStopRun();
    m_recorder->stopRecording().then(this, [this](QFuture<QString> stopped) {
        if (const std::exception_ptr failure = voiceRecordingFailure(stopped)) {
            draftSaved();
            reportError(ZaveloError::describe(failure));
            endStopRun();
            return;
        }
        finishStoppedRecording(stopped.result());
    });
}

void VoiceRecordingController::finishStoppedRecording(const QString &capture)
{
    m_unimportedCapture = capture;
    const quint64 step = ++m_stopRunSteps;
    // ffmpeg makes the M4A: a child process, never waited for on the main thread.
    const QFuture<std::optional<QString>> made = Background::runThenAnsweringWork(
        *m_files.executor, this, [finish = m_files.finish, capture] { return finish(capture); },
        [this, capture](QFuture<std::optional<QString>> finished) {
            if (m_abandoned) {
                discardRecording(capture);
                endStopRun();
                return;
            }
            const std::exception_ptr failure = voiceRecordingFailure(finished);
            if (!failure && finished.result()) {
                importStoppedRecording(capture, *finished.result());
                return;
            }
            if (failure && !voiceRecordingUnplayable(failure)) {
                // The capture stays, named by the draft: the next restore makes it again.
                draftSaved();
                reportError(ZaveloError::describe(failure));
                endStopRun();
                return;
            }
            // Nothing to keep: no attachment, and no file left behind.
            discardRecording(capture);
            m_activeDraftRecordingPath.reset();
            Q_EMIT stateChanged();
            draftSaved();
            reportError(RecorderError::unplayable().message());
            endStopRun();
        });
    // Unless the answer came at once and the run has gone on to its next step.
    if (step == m_stopRunSteps)
        m_stopRunWork = QFuture<void>(made);
}

void VoiceRecordingController::importStoppedRecording(const QString &capture, const QString &m4a)
{
    if (!onImportFile()) {
        // Both owners install the importer before a recording can start.
        qCCritical(Logger::app) << "A recording stopped with no importer installed; it stays in its folder";
        draftSaved();
        endStopRun();
        return;
    }
    QFuture<QString> imported;
    try {
        imported = onImportFile()(m4a);
    } catch (...) {
        imported = QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
    ++m_stopRunSteps;
    m_stopRunWork = QFuture<void>(imported);
    imported.then(this, [this, capture, m4a](QFuture<QString> finished) {
        if (m_abandoned) {
            // Its copy, if it reached the day, goes with the owner's discard.
            discardRecording(capture);
            endStopRun();
            return;
        }
        if (const std::exception_ptr failure = voiceRecordingFailure(finished)) {
            draftSaved();
            reportError(ZaveloError::describe(failure));
            endStopRun();
            return;
        }
        // Claimed before the draft stops naming it, until its transcription ends.
        m_transcribedCaptures.emplace(capture, std::make_unique<ScratchClaim>(PathKit::lastPathComponent(capture)));
        m_unimportedCapture.reset();
        m_activeDraftRecordingPath.reset();
        Q_EMIT stateChanged();
        draftSaved();
        transcribe(capture, m4a, finished.result());
    });
}

void VoiceRecordingController::transcribe(const QString &capture, const QString &m4a, const QString &storedName)
{
    // Its copy went with the owner's discard while it was imported: nothing to transcribe.
    if (isDiscardedCopy(storedName)) {
        m_transcribedCaptures.erase(capture);
        discardRecording(capture);
        endStopRun();
        return;
    }
    std::unique_ptr<VoiceTranscriber> made = m_transcribers ? m_transcribers() : nullptr;
    if (!made) {
        reportError(transcriptionFailurePrefix() +
                    TranscriberError::recognitionFailed(TranscriberError::unavailableReason()).message());
        m_transcribedCaptures.erase(capture);
        discardRecording(capture);
        endStopRun();
        return;
    }
    VoiceTranscriber *transcriber = made.get();
    m_runningTranscriptions.push_back({std::move(made), storedName});
    m_transcribingCopy = storedName;
    // The recording is saved: the status tells of the transcription from its start, not only
    // from its first progress report (which can take seconds).
    m_transcriptionStatus = TranscriptionProgress().message();
    Q_EMIT stateChanged();
    const QPointer<VoiceRecordingController> self(this);
    const auto progress = [self, storedName](const TranscriptionProgress &step) {
        // A cancel during the transcription already cleared the status line, and a discard
        // of its copy ended the run it belonged to.
        if (self && self->m_isTranscribing && self->m_transcribingCopy == storedName) {
            self->m_transcriptionStatus = step.message();
            Q_EMIT self->stateChanged();
        }
    };
    transcriber->transcribeWithTimeline(m4a, progress)
        .then(this, [this, transcriber, capture, storedName](QFuture<TranscriptionResult> finished) {
            // A discarded copy's run ended with the discard: its answer goes to nobody.
            const bool discarded = isDiscardedCopy(storedName);
            if (!discarded)
                handOverTranscription(finished, storedName);
            std::erase_if(m_runningTranscriptions,
                          [transcriber](const auto &kept) { return kept.transcriber.get() == transcriber; });
            // The copy in the day is the recording now.
            discardRecording(capture);
            m_transcribedCaptures.erase(capture);
            if (!discarded)
                endStopRun();
        });
}

void VoiceRecordingController::handOverTranscription(QFuture<TranscriptionResult> &finished, const QString &storedName)
{
    if (const std::exception_ptr failure = voiceRecordingFailure(finished)) {
        // Stopped, or its upload question put off: the recording stays as it is.
        if (!FutureFailure::isCancellation(failure))
            reportError(transcriptionFailurePrefix() + ZaveloError::describe(failure));
        return;
    }
    const TranscriptionResult result = finished.result();
    transcriptReady(storedName, result.transcript, result.text.trimmed());
    if (result.isPartial())
        reportError(QStringLiteral("录音已保存，已完成 %1/%2 段转写")
                        .arg(result.totalSegmentCount - result.failedSegmentCount)
                        .arg(result.totalSegmentCount));
}

void VoiceRecordingController::endStopRun()
{
    m_unimportedCapture.reset();
    m_transcribingCopy.reset();
    m_isTranscribing = false;
    m_transcriptionStatus.reset();
    Q_EMIT stateChanged();
}

void VoiceRecordingController::discardRecording(const QString &capture) const
{
    Background::run(*m_files.executor, removal(m_files.discard, capture));
}

void VoiceRecordingController::discardOnceEnded(QFuture<void> work, const QString &capture) const
{
    // Called where the work ends (at once when it has), which may be a worker: the removal
    // is a job of its own.
    work.then(QtFuture::Launch::Sync, [executor = m_files.executor, discard = m_files.discard, capture](QFuture<void>) {
        Background::run(*executor, removal(discard, capture));
    });
}

std::function<void()> VoiceRecordingController::removal(const std::function<void(const QString &)> &discard,
                                                        const QString &capture)
{
    return [discard, capture] {
        // After the draft changes queued before it: the owner's draft that stops naming the
        // recording (and lists its copy) reaches the disk first, so no kill in between leaves
        // a draft naming files that are gone while the copy in the day is listed by nothing.
        DraftWriteQueue::shared().submit([] {}).waitForFinished();
        discard(capture);
    };
}

void VoiceRecordingController::abandonRecordings()
{
    m_abandoned = true;
    if (m_isRecording)
        cancelRecording();
    // The copy being transcribed goes with the owner's discard too.
    if (m_transcribingCopy)
        discardCopies({*m_transcribingCopy});
}

void VoiceRecordingController::endWorkOnCopies(const QStringList &storedNames)
{
    for (const RunningTranscription &run : m_runningTranscriptions) {
        if (storedNames.contains(run.storedName))
            run.transcriber->cancel();
    }
    // The owner is free at once: the transcription's answer, whenever it comes, only clears
    // away the recording's files.
    if (m_transcribingCopy && storedNames.contains(*m_transcribingCopy))
        endStopRun();
}

QFuture<RecordingController::LeftRecording> VoiceRecordingController::recoverRecording(const QString &path)
{
    return Background::run(*m_files.executor, [finish = m_files.finish, path] {
        LeftRecording left;
        try {
            if (const std::optional<QString> m4a = finish(path)) {
                left.state = LeftRecording::State::playable;
                left.m4aPath = *m4a;
            }
        } catch (const RecorderError &error) {
            if (error.kind() != RecorderError::Kind::unplayable)
                throw;
            left.state = LeftRecording::State::unplayable;
        }
        return left;
    });
}

void VoiceRecordingController::cancelRecording()
{
    stopRecordingTimer();
    // The recorder's cancel never fails; the file is gone once it finishes.
    m_recorder->cancelRecording().then(this, [this](QFuture<void>) {
        m_activeDraftRecordingPath.reset();
        m_isRecording = false;
        m_isPaused = false;
        m_isTranscribing = false;
        m_transcriptionStatus.reset();
        m_recordingSeconds = 0;
        Q_EMIT stateChanged();
        draftSaved();
    });
}

void VoiceRecordingController::startRecordingTimer()
{
    stopRecordingTimer();
    m_runningSince = m_clock();
    m_secondsBeforeRun = m_recordingSeconds;
    scheduleNextTick();
}

void VoiceRecordingController::scheduleNextTick()
{
    // Wakes at the next whole second of the stretch; a late wake-up shortens the next wait.
    const std::chrono::milliseconds elapsed = m_clock() - *m_runningSince;
    const std::chrono::milliseconds next = voiceRecordingSecond * (m_recordingSeconds - m_secondsBeforeRun + 1);
    m_cancelTick = m_scheduler(this, std::max(next - elapsed, std::chrono::milliseconds(0)), [this] {
        m_cancelTick = nullptr;
        countElapsedSeconds();
        scheduleNextTick();
    });
}

void VoiceRecordingController::countElapsedSeconds()
{
    const int seconds = m_secondsBeforeRun + int((m_clock() - *m_runningSince) / voiceRecordingSecond);
    if (seconds == m_recordingSeconds)
        return;
    m_recordingSeconds = seconds;
    Q_EMIT stateChanged();
}

void VoiceRecordingController::stopRecordingTimer()
{
    if (m_cancelTick)
        std::exchange(m_cancelTick, nullptr)();
    if (m_runningSince) {
        countElapsedSeconds();
        m_runningSince.reset();
    }
}
