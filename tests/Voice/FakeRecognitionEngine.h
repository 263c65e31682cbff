#pragma once

#include "Core/Storage/CancellationToken.h"
#include "Voice/SpeechRecognitionEngine.h"
#include "Voice/TranscriberError.h"

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <functional>

// A recognition engine whose answer per call the test chooses; it records the calls.
class FakeRecognitionEngine : public SpeechRecognitionEngine {
public:
    struct Call {
        QString filePath;
        double timeOffset = 0;
    };
    // Text for the call with this index (from 0); throw to fail it.
    using Answer = std::function<QString(int index)>;

    struct State {
        QMutex mutex;
        QList<Call> calls;
        TranscriptionConsent::Answer permission = TranscriptionConsent::Answer::allowed;
        bool available = true;
        int authorizationRequests = 0;
        Answer answer = [](int) { return QStringLiteral("你好"); };
    };

    explicit FakeRecognitionEngine(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    QFuture<TranscriptionConsent::Answer> requestAuthorization() override
    {
        ++m_state->authorizationRequests;
        return QtFuture::makeReadyFuture(m_state->permission);
    }
    bool isAvailable() const override { return m_state->available; }
    // Each call yields one segment 3 s into its file.
    TranscriptionResult recognize(const QString &filePath, double timeOffset, const CancellationToken &) override
    {
        int index = 0;
        {
            QMutexLocker lock(&m_state->mutex);
            index = int(m_state->calls.size());
            m_state->calls.append({filePath, timeOffset});
        }
        const QString text = m_state->answer(index);
        TranscriptionResult result;
        result.text = text;
        result.transcript = {text, {AudioTranscriptSegment(text, timeOffset + 3, 1)}};
        return result;
    }

private:
    std::shared_ptr<State> m_state;
};
