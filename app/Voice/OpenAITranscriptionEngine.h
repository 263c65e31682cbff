#pragma once

#include "AI/Records/AIConfig.h"
#include "Voice/SpeechRecognitionEngine.h"
#include "Voice/TranscriptionConsent.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

// Recognition by the user's OpenAI-compatible service: the file is posted as multipart form
// data to <base URL>/v1/audio/transcriptions (model "whisper-1", language "zh", verbose JSON
// with segment times). As the recording leaves the computer, the user is asked before the
// first upload to a host with a key (TranscriptionConsent).
class OpenAITranscriptionEngine : public SpeechRecognitionEngine {
public:
    // Asks the user and finishes with the answer. Called on the thread that made the engine.
    using ConsentPrompt = std::function<QFuture<TranscriptionConsent::Answer>(const QString &host)>;

    // Providers "openai" and "custom" with an API key.
    static bool canServe(const AIConfig &config);
    // The service recordings go to under `config`: its host, the one the user's answer is
    // kept for; empty when the settings name no usable service.
    static QString uploadHost(const AIConfig &config);

    // Make it on a thread with an event loop (the transcribing caller's): the upload runs
    // there while recognize() waits on the worker, until the answer comes or the caller's
    // cancel or a stop request (CancellationError::isRequested(), which a quit answers) ends
    // the wait with CancellationError.
    OpenAITranscriptionEngine(const AIConfig &config, ConsentPrompt prompt);
    ~OpenAITranscriptionEngine() override;

    QFuture<TranscriptionConsent::Answer> requestAuthorization() override;
    bool isAvailable() const override;
    TranscriptionResult recognize(const QString &filePath, double timeOffset,
                                  const CancellationToken &cancellation) override;

    QString endpoint() const;
    QString host() const;

    // The reply's text and segments (each shifted by `timeOffset`); throws
    // TranscriberError::recognitionFailed for a reply that is not such JSON.
    static TranscriptionResult parseReply(const QByteArray &body, double timeOffset);
    // The form: the file (as audio/mp4), model, language, response format and the segment
    // time granularity.
    static QByteArray multipartBody(const QByteArray &boundary, const QString &fileName, const QByteArray &audio);

private:
    AIConfig m_config;
    ConsentPrompt m_prompt;
    std::unique_ptr<QObject> m_home; // lives on the making thread; uploads run there
};
