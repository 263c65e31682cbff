#pragma once

#include "Voice/AudioRecorder.h"
#include "Voice/RecorderError.h"
#include "Voice/TranscriberError.h"
#include "Voice/VoiceTranscriber.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A recorder that writes a small capture file per recording and keeps its state as the real
// one does. Failures are scripted; a held start stays pending until the test releases it.
class FakeAudioRecorder : public AudioRecorder {
public:
    // As Qt's recorder: a stop, cancel or destruction with a recording held turns the event
    // loop until the file is finished.
    bool stopTurnsEventLoop = false;
    // Called with every call made of the recorder when it is destroyed.
    std::function<void(const QStringList &calls)> whenDestroyed;

    ~FakeAudioRecorder() override
    {
        if (m_held)
            finishFile();
        if (whenDestroyed)
            whenDestroyed(calls);
    }

    std::optional<QString> startFailure; // setupFailed reason
    std::optional<QString> resumeFailure;
    std::optional<QString> stopFailure;
    bool holdNextStart = false;
    QStringList calls;
    std::optional<QString> lastFolder;
    bool paused = false;

    QFuture<QString> startRecording(const std::optional<QString> &directory) override
    {
        calls << QStringLiteral("start");
        lastFolder = directory;
        if (m_held)
            return failed<QString>(RecorderError::alreadyRecording());
        if (startFailure)
            return failed<QString>(RecorderError::setupFailed(*startFailure));
        QDir().mkpath(directory.value_or(QDir::tempPath()));
        const QString path =
            QDir(directory.value_or(QDir::tempPath())).filePath(QStringLiteral("voice_%1.mkv").arg(++m_made));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("mkv");
        m_held = path;
        paused = false;
        if (holdNextStart) {
            holdNextStart = false;
            m_pendingStart = std::make_shared<QPromise<QString>>();
            m_pendingStart->start();
            return m_pendingStart->future();
        }
        return QtFuture::makeReadyFuture(path);
    }

    // Finishes a held start: the microphone has given its first sound.
    // The answer may arrive inside finish(): the recorder is in its new state by then.
    void releaseStart()
    {
        const std::shared_ptr<QPromise<QString>> start = std::exchange(m_pendingStart, nullptr);
        start->addResult(*m_held);
        start->finish();
    }

    // Fails a held start, which leaves nothing behind.
    void failStart(const QString &reason)
    {
        const std::shared_ptr<QPromise<QString>> start = std::exchange(m_pendingStart, nullptr);
        QFile::remove(*std::exchange(m_held, std::nullopt));
        start->setException(std::make_exception_ptr(RecorderError::setupFailed(reason)));
        start->finish();
    }

    QFuture<void> pauseRecording() override
    {
        calls << QStringLiteral("pause");
        if (!isHoldingRecording())
            return failed<void>(RecorderError::notRecording());
        paused = true;
        return QtFuture::makeReadyFuture();
    }

    QFuture<void> resumeRecording() override
    {
        calls << QStringLiteral("resume");
        if (!isHoldingRecording())
            return failed<void>(RecorderError::notRecording());
        if (resumeFailure)
            return failed<void>(RecorderError::setupFailed(*resumeFailure));
        paused = false;
        return QtFuture::makeReadyFuture();
    }

    QFuture<QString> stopRecording() override
    {
        calls << QStringLiteral("stop");
        if (!isHoldingRecording())
            return failed<QString>(RecorderError::notRecording());
        if (stopFailure)
            return failed<QString>(RecorderError::setupFailed(*stopFailure));
        finishFile();
        return QtFuture::makeReadyFuture(*std::exchange(m_held, std::nullopt));
    }

    QFuture<void> cancelRecording() override
    {
        calls << QStringLiteral("cancel");
        if (m_pendingStart) {
            m_pendingStart->future().cancel();
            m_pendingStart->finish();
            m_pendingStart.reset();
        }
        if (m_held) {
            finishFile();
            QFile::remove(*std::exchange(m_held, std::nullopt));
        }
        return QtFuture::makeReadyFuture();
    }

    bool isHoldingRecording() const override { return m_held.has_value() && !m_pendingStart; }
    bool isIdle() const override { return !m_held; }
    QFuture<void> windDown() override
    {
        calls << QStringLiteral("wind down");
        if (m_pendingStart) {
            cancelRecording();
            return QtFuture::makeReadyFuture();
        }
        if (m_held)
            stopRecording();
        return QtFuture::makeReadyFuture();
    }

private:
    void finishFile() const
    {
        if (!stopTurnsEventLoop)
            return;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }

    template <typename T, typename Error>
    static QFuture<T> failed(const Error &error)
    {
        return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(error));
    }

    std::optional<QString> m_held;
    int m_made = 0;
    std::shared_ptr<QPromise<QString>> m_pendingStart;
};

// The transcriptions the controller asks for: each one reports the scripted progress
// steps, then waits until the test finishes it with a result or an error.
class FakeTranscriptions {
public:
    struct Run {
        QString filePath;
        VoiceTranscriber::ProgressHandler progress;
        std::shared_ptr<QPromise<TranscriptionResult>> promise;
        bool transcriberAlive = true;
        // Asked to stop; it answers when the test says, as a piece under way would.
        bool cancelled = false;
    };

    bool unavailable = false; // the factory makes no transcriber
    std::vector<std::shared_ptr<Run>> runs;

    std::function<std::unique_ptr<VoiceTranscriber>()> factory()
    {
        return [this]() -> std::unique_ptr<VoiceTranscriber> {
            if (unavailable)
                return nullptr;
            return std::make_unique<Transcriber>(*this);
        };
    }

    Run &last() { return *runs.back(); }

    void succeed(const QString &text, int failed = 0, int total = 1)
    {
        TranscriptionResult result;
        result.text = text;
        result.transcript.text = text;
        result.transcript.segments = {AudioTranscriptSegment(text.trimmed(), 0.5, 1.0)};
        result.failedSegmentCount = failed;
        result.totalSegmentCount = total;
        last().promise->addResult(result);
        last().promise->finish();
    }

    template <typename Error>
    void fail(const Error &error)
    {
        last().promise->setException(std::make_exception_ptr(error));
        last().promise->finish();
    }

private:
    class Transcriber : public VoiceTranscriber {
    public:
        explicit Transcriber(FakeTranscriptions &owner) : m_owner(owner) {}
        ~Transcriber() override
        {
            if (m_run)
                m_run->transcriberAlive = false;
        }

        QFuture<TranscriptionResult> transcribeWithTimeline(const QString &filePath, ProgressHandler progress) override
        {
            m_run = std::make_shared<Run>(Run{filePath, std::move(progress),
                                              std::make_shared<QPromise<TranscriptionResult>>()});
            m_run->promise->start();
            m_owner.runs.push_back(m_run);
            return m_run->promise->future();
        }

        void cancel() override
        {
            if (m_run)
                m_run->cancelled = true;
        }

    private:
        FakeTranscriptions &m_owner;
        std::shared_ptr<Run> m_run;
    };
};
