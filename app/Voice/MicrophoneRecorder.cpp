#include "Voice/MicrophoneRecorder.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/FileError.h"
#include "Voice/PrivateVoiceFolder.h"
#include "Voice/RecorderError.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QDir>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPromise>
#include <QUrl>
#include <QUuid>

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

QString microphoneRecorderFolder(const std::optional<QString> &directory)
{
    if (!directory) {
        const PrivateVoiceFolder folder = PrivateVoiceFolder::standard();
        folder.ensure();
        return folder.path();
    }
    if (!QDir().mkpath(*directory))
        throw FileError(FileError::Kind::createFolderFailed, QStringLiteral("无法创建文件夹：") + *directory);
    return *directory;
}

} // namespace

// One recording: the capture session from the default input into its file. Lives until it
// has stopped; its promises settle once.
class MicrophoneRecorder::Recording : public QObject {
public:
    Recording(const QAudioDevice &device, QString path, QObject *parent)
        : QObject(parent), m_path(std::move(path)), m_input(device)
    {
        m_session.setAudioInput(&m_input);
        m_session.setRecorder(&m_recorder);
        // Mono is asked for; Qt 6.4 with GStreamer records two channels regardless.
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        m_recorder.setMediaFormat(format);
        m_recorder.setAudioSampleRate(44100);
        m_recorder.setAudioChannelCount(1);
        m_recorder.setAudioBitRate(128000);
        m_recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        m_recorder.setQuality(QMediaRecorder::HighQuality);
        m_recorder.setOutputLocation(QUrl::fromLocalFile(m_path));
    }

    const QString &path() const { return m_path; }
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

    // Stops at once and deletes the file, for an attempt that did not start.
    void drop()
    {
        m_recorder.stop();
        QFile::remove(m_path);
        deleteLater();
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
    QString m_path;
    QAudioInput m_input;
    QMediaCaptureSession m_session;
    QMediaRecorder m_recorder;
    QMetaObject::Connection m_startConnections[2];
    TimerKit::CancelAction m_cancelTimeout;
};

// A start under way: where its attempts record, and the answer to the caller.
struct MicrophoneRecorder::Start {
    QString folder;
    QAudioDevice device;
    int attempts = 0;
    QPromise<QString> promise;
};

MicrophoneRecorder::MicrophoneRecorder(QObject *parent)
    : MicrophoneRecorder(parent, Timeouts(), TimerKit::mainThreadScheduler())
{
}

MicrophoneRecorder::MicrophoneRecorder(QObject *parent, Timeouts timeouts, TimerKit::Scheduler scheduler)
    : QObject(parent), m_timeouts(timeouts), m_scheduler(std::move(scheduler))
{
}

MicrophoneRecorder::~MicrophoneRecorder() = default;

bool MicrophoneRecorder::isHoldingRecording() const
{
    return started() != nullptr;
}

QFuture<QString> MicrophoneRecorder::startRecording(const std::optional<QString> &directory)
{
    if (m_held)
        return microphoneRecorderFailure<QString>(RecorderError::alreadyRecording());
    QString folder;
    try {
        folder = microphoneRecorderFolder(directory);
    } catch (const FileError &error) {
        return microphoneRecorderFailure<QString>(error);
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return microphoneRecorderFailure<QString>(RecorderError::setupFailed(QStringLiteral("未找到可用的麦克风")));

    auto start = std::make_shared<Start>();
    start->folder = folder;
    start->device = device;
    start->promise.start();
    m_start = start;
    attemptStart(start);
    return start->promise.future();
}

void MicrophoneRecorder::attemptStart(const std::shared_ptr<Start> &start)
{
    const QString path = start->folder + QStringLiteral("/voice_")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".m4a");
    auto *recording = new Recording(start->device, path, this);
    m_held = recording;
    const std::chrono::milliseconds wait = m_timeouts.start * (1 << start->attempts);
    ++start->attempts;
    recording->start(wait, m_scheduler).then(this, [this, start, recording](QFuture<bool> attempt) {
        // A cancel meanwhile has dropped the recording and settled the start.
        if (m_start != start || m_held != recording)
            return;
        std::optional<RecorderError> failure;
        try {
            if (attempt.result()) {
                m_start.reset();
                start->promise.addResult(recording->path());
                start->promise.finish();
                return;
            }
        } catch (const RecorderError &error) {
            failure = error;
        }
        // A failed attempt leaves nothing behind: no recording held, no file.
        m_held = nullptr;
        recording->drop();
        if (!failure && start->attempts < m_timeouts.startAttempts) {
            qCInfo(Logger::app) << "The microphone stayed silent; its capture starts afresh, attempt"
                                << start->attempts + 1;
            attemptStart(start);
            return;
        }
        m_start.reset();
        start->promise.setException(
            std::make_exception_ptr(failure.value_or(RecorderError::setupFailed(QStringLiteral("无法开始录音")))));
        start->promise.finish();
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
    return recording->stop(m_timeouts.stop, m_scheduler).then(this, [recording, path] {
        recording->deleteLater();
        return path;
    });
}

QFuture<void> MicrophoneRecorder::cancelRecording()
{
    if (!m_held)
        return QtFuture::makeReadyFuture();
    // A start under way ends cancelled.
    if (const std::shared_ptr<Start> start = std::exchange(m_start, nullptr)) {
        start->promise.future().cancel();
        start->promise.finish();
    }
    Recording *recording = std::exchange(m_held, nullptr);
    return recording->stop(m_timeouts.stop, m_scheduler).then(this, [recording] {
        // A file that cannot be removed is left behind.
        QFile::remove(recording->path());
        recording->deleteLater();
    });
}
