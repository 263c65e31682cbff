/*
 * Sends one audio file to an OpenAI-compatible transcription service and turns the JSON answer
 * into text with timed segments. Consent is kept per host and API key; recognition itself does not
 * look it up, so a caller settles it first. The worker reads the file and builds the form, then
 * posts the network work to the thread of the home object and waits on a semaphore in an exchange
 * both sides share. The reply or the exception comes back through that exchange, and the worker
 * checks the status and parses the body.
 */
#include "Voice/OpenAITranscriptionEngine.h"

#include "Core/Network/HttpSession.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/CancellationToken.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootFiles.h"
#include "Voice/TranscriberError.h"
#include "Voice/TranscriptionConsent.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPromise>
#include <QSemaphore>
#include <QUrl>
#include <QUuid>

namespace {

// The exchange's outcome, handed from the session's thread to the waiting worker.
struct OpenAITranscriptionExchange {
    // Released only after the response or the failure has been written, so the worker may read
    // both without a lock once it has acquired it.
    QSemaphore settled;
    HttpSession::Response response;
    std::exception_ptr failure;
    // The upload's own token, apart from the caller's: the waiting worker has it cancelled on the
    // session's thread.
    CancellationToken cancellation;
};

// One plain text part of the form. The blank line ends the part's headers and the last CRLF
// belongs to the delimiter that follows, so both must stay exact. Name and value go in unescaped,
// which suits the fixed strings passed here.
QByteArray openAITranscriptionField(const QByteArray &boundary, const QByteArray &name, const QByteArray &value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

QString openAITranscriptionEndpoint(const AIConfig &config)
{
    return config.effectiveBaseURL() + QStringLiteral("/v1/audio/transcriptions");
}

// How long the worker waits before it looks again whether it should stop.
constexpr int openAITranscriptionPollMilliseconds = 100;

} // namespace

bool OpenAITranscriptionEngine::canServe(const AIConfig &config)
{
    const bool speaksOpenAI = config.provider == AIConfig::Provider::openai || config.provider == AIConfig::Provider::custom;
    return speaksOpenAI && !config.apiKey.isEmpty();
}

// The home object belongs to the thread that runs this constructor, which decides where uploads
// and the consent continuation run.
OpenAITranscriptionEngine::OpenAITranscriptionEngine(const AIConfig &config, ConsentPrompt prompt)
    : m_config(config), m_prompt(std::move(prompt)), m_home(std::make_unique<QObject>())
{
}

OpenAITranscriptionEngine::~OpenAITranscriptionEngine()
{
    // The last owner may be a worker: the home object goes on its own thread.
    m_home.release()->deleteLater();
}

QString OpenAITranscriptionEngine::uploadHost(const AIConfig &config)
{
    // Strict parsing makes a malformed base URL invalid instead of repairing it, so the result is
    // empty and the engine counts as unavailable.
    const QUrl endpoint(openAITranscriptionEndpoint(config), QUrl::StrictMode);
    return canServe(config) && endpoint.isValid() ? endpoint.host() : QString();
}

QString OpenAITranscriptionEngine::endpoint() const
{
    return openAITranscriptionEndpoint(m_config);
}

QString OpenAITranscriptionEngine::host() const
{
    return QUrl(endpoint()).host();
}

bool OpenAITranscriptionEngine::isAvailable() const
{
    return !uploadHost(m_config).isEmpty();
}

QFuture<TranscriptionConsent::Answer> OpenAITranscriptionEngine::requestAuthorization()
{
    using Answer = TranscriptionConsent::Answer;
    const QString server = host();
    const QString key = m_config.apiKey;
    if (const std::optional<bool> allowed = TranscriptionConsent::remembered(server, key))
        return QtFuture::makeReadyFuture(*allowed ? Answer::allowed : Answer::refused);
    // This refusal is not remembered, so a later engine that has a prompt can still ask.
    if (!m_prompt || server.isEmpty())
        return QtFuture::makeReadyFuture(Answer::refused);
    // With the home object as context the continuation runs on its thread. It captures copies of
    // host and key, not the engine, so the answer is stored for the pair that was asked about.
    return m_prompt(server).then(m_home.get(), [server, key](Answer answer) {
        // A question closed without an answer sends nothing now and asks again next time.
        if (answer != Answer::unanswered)
            TranscriptionConsent::remember(server, key, answer == Answer::allowed);
        return answer;
    });
}

QByteArray OpenAITranscriptionEngine::multipartBody(const QByteArray &boundary, const QString &fileName,
                                                    const QByteArray &audio)
{
    QByteArray body;
    // Only the last path component is sent, and a double quote in it would end the quoted value
    // early: /tmp/a"b.m4a goes out as a_b.m4a.
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\""
            + QFileInfo(fileName).fileName().toUtf8().replace('"', "_") + "\"\r\nContent-Type: audio/mp4\r\n\r\n" + audio
            + "\r\n";
    body += openAITranscriptionField(boundary, "model", "whisper-1");
    body += openAITranscriptionField(boundary, "language", "zh");
    body += openAITranscriptionField(boundary, "response_format", "verbose_json");
    body += openAITranscriptionField(boundary, "timestamp_granularities[]", "segment");
    body += "--" + boundary + "--\r\n";
    return body;
}

TranscriptionResult OpenAITranscriptionEngine::recognize(const QString &filePath, double timeOffset,
                                                         const CancellationToken &cancellation)
{
    // The caller's cancel, a stop asked of this worker and the quit's stop request all end the
    // recognition: the quit must not wait for a service that answers slowly, or never.
    const CancellationError::Scope stopping([cancellation] { return cancellation.isCancelled(); });
    QByteArray audio;
    try {
        // Through the gate: a pipe named like a recording would hold this worker for good,
        // and a file far larger than any recording is not read into memory.
        audio = RootFiles::readFile(filePath, ReadLimits::media);
    } catch (const FileError &error) {
        throw TranscriberError::recognitionFailed(error.message());
    }
    // Nothing is sent once a stop has been asked.
    CancellationError::throwIfRequested();
    // A fresh random boundary for each request, as the same bytes inside the audio would cut the
    // file part short. The header and the body must carry the same one.
    const QByteArray boundary = "zavelo-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    HttpSession::Request request;
    request.url = QUrl(endpoint());
    request.headers = {{"Authorization", "Bearer " + m_config.apiKey.toUtf8()},
                       {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    request.body = multipartBody(boundary, filePath, audio);

    // The session lives on the engine's thread; this worker waits for it.
    auto exchange = std::make_shared<OpenAITranscriptionExchange>();
    QObject *home = m_home.get();
    // The session is a child of the home object, so it has to be created on that object's thread.
    // Call recognize() from a different thread: on this one, the wait below would block the event
    // loop the upload needs. The lambdas share ownership of the exchange, which therefore outlives
    // a worker that gives up early.
    QMetaObject::invokeMethod(home, [home, request, exchange] {
        auto *session = new HttpSession(home);
        // Taking the future rather than its value lets this run after a failure too; result() then
        // rethrows, and the semaphore is released either way.
        session->post(request, exchange->cancellation).then(home, [session, exchange](QFuture<HttpSession::Response> done) {
            try {
                exchange->response = done.result();
            } catch (...) {
                exchange->failure = std::current_exception();
            }
            session->deleteLater();
            exchange->settled.release();
        });
    });
    // A reply wakes the worker at once; the 100 ms limit only bounds how long a stop request can
    // go unnoticed.
    while (!exchange->settled.tryAcquire(1, openAITranscriptionPollMilliseconds)) {
        if (CancellationError::isRequested()) {
            // The cancel is posted, not awaited: the worker leaves immediately while the upload is
            // ended on its own thread.
            QMetaObject::invokeMethod(home, [exchange] { exchange->cancellation.cancel(); });
            throw CancellationError();
        }
    }
    if (exchange->failure) {
        try {
            // Rethrown to sort it by type: a cancellation must reach the caller as such, while
            // other failures become a recognition error with a readable message.
            std::rethrow_exception(exchange->failure);
        } catch (const CancellationError &) {
            throw;
        } catch (...) {
            throw TranscriberError::recognitionFailed(ZaveloError::describe(std::current_exception()));
        }
    }
    const HttpSession::Response &response = exchange->response;
    if (response.status < 200 || response.status > 299)
        throw TranscriberError::recognitionFailed(QStringLiteral("HTTP %1: ").arg(response.status)
                                                  + QString::fromUtf8(response.body));
    return parseReply(response.body, timeOffset);
}

TranscriptionResult OpenAITranscriptionEngine::parseReply(const QByteArray &body, double timeOffset)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // An empty "text" is accepted as a result without words; a missing one, or one that is not a
    // string, is an error.
    if (!document.isObject() || !document.object().value(QStringLiteral("text")).isString())
        throw TranscriberError::recognitionFailed(QStringLiteral("无识别结果"));
    const QJsonObject reply = document.object();
    TranscriptionResult result;
    result.text = reply.value(QStringLiteral("text")).toString().trimmed();
    QList<AudioTranscriptSegment> segments;
    // A reply without "segments" yields an empty list, and a missing time reads as 0.
    for (const QJsonValue &value : reply.value(QStringLiteral("segments")).toArray()) {
        const QJsonObject segment = value.toObject();
        const double start = segment.value(QStringLiteral("start")).toDouble();
        const double end = segment.value(QStringLiteral("end")).toDouble();
        // Times in the reply count from the start of this file. With timeOffset 60, a segment from
        // 2.5 to 4.0 starts at 62.5 and lasts 1.5; an end before the start gives length 0, not a
        // negative one.
        segments.append(AudioTranscriptSegment(segment.value(QStringLiteral("text")).toString().trimmed(),
                                               timeOffset + start, std::max(0.0, end - start)));
    }
    result.transcript = {result.text, segments};
    return result;
}
