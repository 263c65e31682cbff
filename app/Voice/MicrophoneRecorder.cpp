#include "Voice/MicrophoneRecorder.h"

#include "Core/Concurrency/Background.h"
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Extensions/Logger.h"
#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/ScratchClaim.h"
#include "Voice/MediaFrameworkReadiness.h"
#include "Voice/PrivateVoiceFolder.h"
#include "Voice/RecorderError.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPromise>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace {

template <typename T, typename Error>
QFuture<T> microphoneRecorderFailure(const Error &error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

// The folder of a start: made when missing (the owner's, else this user's private one) and
// opened once. It is all the recorder changes: a recording it does not keep is deleted
// relative to the open folder, so a folder swapped for a link meanwhile leads nowhere else.
struct MicrophoneRecorderFolder {
    QString path;
    std::shared_ptr<const OpenFolder> open;
};

MicrophoneRecorderFolder microphoneRecorderFolder(const std::optional<QString> &directory)
{
    QString path;
    if (directory) {
        path = *directory;
    } else {
        const PrivateVoiceFolder folder = PrivateVoiceFolder::standard();
        folder.ensure();
        path = folder.path();
    }
    // The folder is all the recorder changes, so it serves as the gate's root.
    const RootFiles files(path);
    files.makePath(path);
    return {path, std::make_shared<const OpenFolder>(files.openFolderToChange(path, FileError::Kind::removeFailed))};
}

} // namespace

// One recording: the capture session from the default input into its file, whose name it
// claims until the file is deleted or handed over. Lives until it has stopped; its promises
// settle once.
class MicrophoneRecorder::Recording : public QObject {
public:
    Recording(const QAudioDevice &device, MicrophoneRecorderFolder folder, QString name, QObject *parent)
        : QObject(parent),
          m_folder(std::move(folder.open)),
          m_name(std::move(name)),
          m_path(folder.path + QLatin1Char('/') + m_name),
          m_claim(std::in_place, m_name),
          m_input(device)
    {
        m_session.setAudioInput(&m_input);
        m_session.setRecorder(&m_recorder);
        // Opus at its own 48 kHz: of Qt's Matroska codecs it kept the most of a recording
        // killed mid-way (FLAC and Vorbis lost more of the end). Mono is asked for; Qt 6.4
        // with GStreamer records two channels regardless. The M4A made of it is mono AAC.
        QMediaFormat format(QMediaFormat::Matroska);
        format.setAudioCodec(QMediaFormat::AudioCodec::Opus);
        m_recorder.setMediaFormat(format);
        m_recorder.setAudioChannelCount(1);
        m_recorder.setAudioBitRate(128000);
        m_recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        m_recorder.setQuality(QMediaRecorder::HighQuality);
        m_recorder.setOutputLocation(QUrl::fromLocalFile(m_path));
    }

    const QString &path() const { return m_path; }
    // Deletes the file, for a recording that is not kept; one that cannot be removed is
    // left behind.
    void discardFile() const
    {
        try {
            m_folder->removeFile(m_name);
        } catch (const FileError &) {
        }
    }
    // For a file deleted, or whose path its caller holds now.
    void releaseClaim() { m_claim.reset(); }
    QMediaRecorder &recorder() { return m_recorder; }

    // Finishes with true once sound is being written, with false when none has come within
    // `timeout`; fails with setupFailed when Qt reports an error.
    QFuture<bool> start(std::chrono::milliseconds timeout, const TimerKit::Scheduler &scheduler)
    {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        auto settled = std::make_shared<bool>(false);
        const auto settle = [this, promise, settled](bool heard, std::optional<QString> failure) {
            if (*settled)
                return;
            *settled = true;
            QObject::disconnect(m_startConnections[0]);
            QObject::disconnect(m_startConnections[1]);
            if (m_cancelTimeout)
                m_cancelTimeout();
            if (failure)
                promise->setException(std::make_exception_ptr(RecorderError::setupFailed(*failure)));
            else
                promise->addResult(heard);
            promise->finish();
        };
        m_startConnections[0] = connect(&m_recorder, &QMediaRecorder::durationChanged, this, [settle](qint64 duration) {
            if (duration > 0)
                settle(true, std::nullopt);
        });
        m_startConnections[1] = connect(&m_recorder, &QMediaRecorder::errorOccurred, this,
                                        [settle](QMediaRecorder::Error, const QString &text) {
                                            settle(false, text.isEmpty() ? QStringLiteral("无法开始录音") : text);
                                        });
        m_cancelTimeout = scheduler(this, timeout, [settle] { settle(false, std::nullopt); });
        m_recorder.record();
        return promise->future();
    }

    // Deletes the recording once Qt has stopped it, whenever that is.
    void deleteWhenStopped()
    {
        if (m_recorder.recorderState() == QMediaRecorder::StoppedState) {
            deleteLater();
            return;
        }
        connect(&m_recorder, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState state) {
            if (state == QMediaRecorder::StoppedState)
                deleteLater();
        });
    }

    // Finishes once the file is complete, or after `timeout`.
    QFuture<void> stop(std::chrono::milliseconds timeout, const TimerKit::Scheduler &scheduler)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        if (m_recorder.recorderState() == QMediaRecorder::StoppedState) {
            promise->finish();
            return promise->future();
        }
        auto settled = std::make_shared<bool>(false);
        auto connection = std::make_shared<QMetaObject::Connection>();
        auto cancelTimeout = std::make_shared<TimerKit::CancelAction>();
        const auto settle = [promise, settled, connection, cancelTimeout](bool timedOut) {
            if (*settled)
                return;
            *settled = true;
            QObject::disconnect(*connection);
            if (!timedOut && *cancelTimeout)
                (*cancelTimeout)();
            if (timedOut)
                qCWarning(Logger::app) << "录音文件未在时限内写完";
            promise->finish();
        };
        *connection = connect(&m_recorder, &QMediaRecorder::recorderStateChanged, this,
                              [settle](QMediaRecorder::RecorderState state) {
                                  if (state == QMediaRecorder::StoppedState)
                                      settle(false);
                              });
        *cancelTimeout = scheduler(this, timeout, [settle] { settle(true); });
        m_recorder.stop();
        return promise->future();
    }

private:
    std::shared_ptr<const OpenFolder> m_folder;
    QString m_name;
    QString m_path;
    std::optional<ScratchClaim> m_claim;
    QAudioInput m_input;
    QMediaCaptureSession m_session;
    QMediaRecorder m_recorder;
    QMetaObject::Connection m_startConnections[2];
    TimerKit::CancelAction m_cancelTimeout;
};

// A start under way: where its attempts record, and the answer to the caller.
struct MicrophoneRecorder::Start {
    MicrophoneRecorderFolder folder;
    QAudioDevice device;
    int attempts = 0;
    QPromise<QString> promise;
};

MicrophoneRecorder::MicrophoneRecorder(QObject *parent)
    : MicrophoneRecorder(parent, Timeouts(), TimerKit::mainThreadScheduler())
{
}

MicrophoneRecorder::MicrophoneRecorder(QObject *parent, Timeouts timeouts, TimerKit::Scheduler scheduler,
                                       FrameworkReady frameworkReady)
    : QObject(parent), m_timeouts(timeouts), m_scheduler(std::move(scheduler)),
      m_frameworkReady(std::move(frameworkReady))
{
    connect(&ProcessStop::shared(), &ProcessStop::requested, this, &MicrophoneRecorder::stopCapturingForQuit);
}

MicrophoneRecorder::FrameworkReady MicrophoneRecorder::standardFrameworkReady()
{
    return &MediaFrameworkReadiness::ready;
}

MicrophoneRecorder::~MicrophoneRecorder() = default;

bool MicrophoneRecorder::isHoldingRecording() const
{
    return started() != nullptr;
}

QFuture<QString> MicrophoneRecorder::startRecording(const std::optional<QString> &directory)
{
    if (m_held || m_start)
        return microphoneRecorderFailure<QString>(RecorderError::alreadyRecording());
    MicrophoneRecorderFolder folder;
    try {
        folder = microphoneRecorderFolder(directory);
    } catch (const FileError &error) {
        return microphoneRecorderFailure<QString>(error);
    }
    auto start = std::make_shared<Start>();
    start->folder = folder;
    start->promise.start();
    m_start = start;
    Background::thenLater(m_frameworkReady(), this, [this, start](QFuture<void>) {
        // A cancel meanwhile has settled the start.
        if (m_start != start)
            return;
        if (ProcessStop::isRequested()) {
            cancelStart(start);
            return;
        }
        start->device = QMediaDevices::defaultAudioInput();
        if (start->device.isNull()) {
            failStart(start, std::make_exception_ptr(RecorderError::setupFailed(QStringLiteral("未找到可用的麦克风"))));
            return;
        }
        attemptStart(start);
    });
    return start->promise.future();
}

void MicrophoneRecorder::failStart(const std::shared_ptr<Start> &start, const std::exception_ptr &error)
{
    m_start.reset();
    start->promise.setException(error);
    start->promise.finish();
}

void MicrophoneRecorder::attemptStart(const std::shared_ptr<Start> &start)
{
    const QString name = QStringLiteral("voice_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                         + QLatin1Char('.') + RecordingFileKit::captureExtension();
    auto *recording = new Recording(start->device, start->folder, name, this);
    m_held = recording;
    // Building the capture and setting it going each hold the main thread a while: they take
    // a turn each.
    QMetaObject::invokeMethod(
        this, [this, start, recording] { recordAttempt(start, recording); }, Qt::QueuedConnection);
}

void MicrophoneRecorder::recordAttempt(const std::shared_ptr<Start> &start, Recording *recording)
{
    // A cancel meanwhile has dropped the recording and settled the start.
    if (m_start != start || m_held != recording)
        return;
    ++start->attempts;
    recording->start(m_timeouts.start, m_scheduler).then(this, [this, start, recording](QFuture<bool> attempt) {
        // A cancel meanwhile has dropped the recording and settled the start.
        if (m_start != start || m_held != recording)
            return;
        std::optional<RecorderError> failure;
        try {
            if (attempt.result() && !ProcessStop::isRequested()) {
                m_start.reset();
                start->promise.addResult(recording->path());
                start->promise.finish();
                return;
            }
        } catch (const RecorderError &error) {
            failure = error;
        }
        // A failed attempt leaves nothing behind: no recording held, no file. So does one
        // that heard its first sound only after the quit was asked for.
        m_held = nullptr;
        settle(recording, false);
        if (ProcessStop::isRequested()) {
            cancelStart(start);
            return;
        }
        if (!failure && start->attempts < m_timeouts.startAttempts) {
            qCInfo(Logger::app) << "The microphone stayed silent; its capture starts afresh, attempt"
                                << start->attempts + 1;
            attemptStart(start);
            return;
        }
        failStart(
            start,
            std::make_exception_ptr(failure.value_or(RecorderError::setupFailed(QStringLiteral("无法开始录音")))));
    });
}

QFuture<void> MicrophoneRecorder::pauseRecording()
{
    if (!started())
        return microphoneRecorderFailure<void>(RecorderError::notRecording());
    m_held->recorder().pause();
    return QtFuture::makeReadyFuture();
}

QFuture<void> MicrophoneRecorder::resumeRecording()
{
    if (!started())
        return microphoneRecorderFailure<void>(RecorderError::notRecording());
    m_held->recorder().record();
    if (m_held->recorder().recorderState() != QMediaRecorder::RecordingState)
        return microphoneRecorderFailure<void>(RecorderError::setupFailed(QStringLiteral("无法继续录音")));
    return QtFuture::makeReadyFuture();
}

QFuture<QString> MicrophoneRecorder::stopRecording()
{
    if (!started())
        return microphoneRecorderFailure<QString>(RecorderError::notRecording());
    Recording *recording = std::exchange(m_held, nullptr);
    const QString path = recording->path();
    return settle(recording, true).then([path] { return path; });
}

void MicrophoneRecorder::cancelStart(std::shared_ptr<Start> start)
{
    m_start.reset();
    start->promise.future().cancel();
    start->promise.finish();
}

QFuture<void> MicrophoneRecorder::cancelRecording()
{
    // A start under way ends cancelled, before or during its attempt.
    if (m_start)
        cancelStart(m_start);
    if (!m_held)
        return QtFuture::makeReadyFuture();
    return settle(std::exchange(m_held, nullptr), false);
}

void MicrophoneRecorder::stopCapturingForQuit()
{
    // Paused rather than stopped: stopping Qt's recorder can turn the event loop, and the
    // quit is asked for from inside the loop's turns. The wind-down stops it into its file
    // once the window is gone.
    if (Recording *recording = started())
        recording->recorder().pause();
}

bool MicrophoneRecorder::isIdle() const
{
    return !m_held && !m_start && m_stopping == 0;
}

QFuture<void> MicrophoneRecorder::windDown()
{
    if (started())
        stopRecording();
    else if (m_held || m_start)
        cancelRecording();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    if (isIdle())
        promise->finish();
    else
        m_windDowns.push_back(promise);
    return promise->future();
}

QFuture<void> MicrophoneRecorder::settle(Recording *recording, bool keepFile)
{
    ++m_stopping;
    return recording->stop(m_timeouts.stop, m_scheduler).then(this, [this, recording, keepFile] {
        if (!keepFile)
            recording->discardFile();
        recording->releaseClaim();
        recording->deleteWhenStopped();
        --m_stopping;
        if (isIdle()) {
            for (const std::shared_ptr<QPromise<void>> &windDown : std::exchange(m_windDowns, {}))
                windDown->finish();
        }
    });
}
