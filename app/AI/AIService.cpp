/*
 * Carries a prompt pair to a chat-completion service and reads the reply. chat() checks the
 * settings and the address, then builds headers and body for one of two wire protocols and posts
 * them. A continuation gives the response to readAnswer(), whose exceptions end up in the returned
 * future. usesMessagesProtocol() decides path, headers, body and reply shape alike, so a change to
 * one of them has to fit the others.
 */
#include "AI/AIService.h"

#include "AI/AIError.h"
#include "Core/Extensions/DecodingError.h"
#include "Core/Network/HttpSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

// A custom provider counts as chat-completions, so a server behind a custom address has to speak
// that form.
bool usesMessagesProtocol(const AIConfig &config)
{
    return config.provider == AIConfig::Provider::claude;
}

QByteArray requestBody(const AIConfig &config, const QString &systemPrompt, const QString &userMessage,
                       int maxTokens)
{
    QJsonObject body{{QStringLiteral("model"), config.model}, {QStringLiteral("max_tokens"), maxTokens}};
    const QJsonObject user{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), userMessage}};
    // The Messages protocol takes the system prompt as a top-level field; the other one expects it
    // as the first entry of the message list.
    if (usesMessagesProtocol(config)) {
        body.insert(QStringLiteral("system"), systemPrompt);
        body.insert(QStringLiteral("messages"), QJsonArray{user});
    } else {
        const QJsonObject system{{QStringLiteral("role"), QStringLiteral("system")},
                                 {QStringLiteral("content"), systemPrompt}};
        body.insert(QStringLiteral("messages"), QJsonArray{system, user});
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QList<QPair<QByteArray, QByteArray>> requestHeaders(const AIConfig &config)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    // The key travels in its own header for the Messages protocol, which also requires a version
    // header, and as a bearer token otherwise.
    if (usesMessagesProtocol(config)) {
        headers.append(qMakePair(QByteArray("x-api-key"), config.apiKey.toUtf8()));
        headers.append(qMakePair(QByteArray("anthropic-version"), QByteArray("2023-06-01")));
    } else {
        headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + config.apiKey.toUtf8()));
    }
    return headers;
}

QString statusText(const HttpSession::Response &response)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() has to be asked after this
    // line.
    const QString body = decoder(response.body);
    // The server's body is quoted whole, since it often names the cause: status 401 with the body
    // "bad key" gives "HTTP 401: bad key".
    return QStringLiteral("HTTP %1: %2").arg(response.status).arg(decoder.hasError() ? QStringLiteral("未知错误") : body);
}

// The answer's text, or an empty optional when the expected path is missing.
std::optional<QString> answerText(const QJsonDocument &document, bool messagesProtocol)
{
    if (!document.isObject())
        return std::nullopt;
    // Only the first list entry is read. {"content":[{"text":"Hi"}]} gives "Hi" in the Messages
    // protocol, and {"choices":[{"message":{"content":"Hi"}}]} gives it in the other.
    const QJsonValue list = document.object().value(messagesProtocol ? QStringLiteral("content") : QStringLiteral("choices"));
    if (!list.isArray() || list.toArray().isEmpty() || !list.toArray().first().isObject())
        return std::nullopt;
    QJsonValue text;
    const QJsonObject first = list.toArray().first().toObject();
    if (messagesProtocol) {
        text = first.value(QStringLiteral("text"));
    } else {
        const QJsonValue message = first.value(QStringLiteral("message"));
        if (!message.isObject())
            return std::nullopt;
        text = message.toObject().value(QStringLiteral("content"));
    }
    // An empty string is an answer and is returned; a null or missing field is not.
    if (!text.isString())
        return std::nullopt;
    return text.toString();
}

QString readAnswer(const HttpSession::Response &response, bool messagesProtocol)
{
    // Has to come before the next test, which would report status 0 as an API error.
    if (response.status == 0)
        throw AIError::networkError(QStringLiteral("无效响应"));
    if (response.status != 200)
        throw AIError::apiError(statusText(response));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw DecodingError(parseError.errorString());
    const auto answer = answerText(document, messagesProtocol);
    if (!answer)
        throw AIError::decodingError(messagesProtocol ? QStringLiteral("无法解析 Claude 响应")
                                                      : QStringLiteral("无法解析 OpenAI 响应"));
    return *answer;
}

} // namespace

// The continuation in chat() may drop the last reference while the session is still delivering its
// result, so the deleter leaves the deletion to the event loop of the session's thread.
AIService::AIService(AIConfig config, TimerKit::Scheduler scheduler)
    : m_config(std::move(config)),
      m_session(new HttpSession(nullptr, {}, std::move(scheduler)), [](HttpSession *session) { session->deleteLater(); })
{
}

AIService::~AIService() = default;

QString AIService::endpoint(const AIConfig &config)
{
    if (usesMessagesProtocol(config))
        return config.effectiveBaseURL() + QStringLiteral("/v1/messages");
    if (config.provider == AIConfig::Provider::doubao)
        return config.effectiveBaseURL() + QStringLiteral("/chat/completions");
    return config.effectiveBaseURL() + QStringLiteral("/v1/chat/completions");
}

QFuture<QString> AIService::chat(const QString &systemPrompt, const QString &userMessage, int maxTokens,
                                 const CancellationToken &cancellation) const
{
    // Failures found before anything is sent are also returned as a failed future, so callers
    // handle them in the same place as network errors.
    if (!m_config.isConfigured())
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(AIError::notConfigured()));
    // The default tolerant mode would repair some malformed addresses; strict mode refuses them,
    // and the user sees the address as configured.
    const QUrl url(endpoint(m_config), QUrl::StrictMode);
    if (!url.isValid())
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(
            AIError::networkError(QStringLiteral("无效的 API 地址：") + m_config.effectiveBaseURL())));
    const HttpSession::Request request{url, requestHeaders(m_config),
                                       requestBody(m_config, systemPrompt, userMessage, maxTokens)};
    // Copied into the continuation, which can run after this object is gone and so must not read
    // m_config.
    const bool messagesProtocol = usesMessagesProtocol(m_config);
    // The continuation keeps the session alive until the exchange has settled.
    return m_session->post(request, cancellation)
        .then([session = m_session, messagesProtocol](const HttpSession::Response &response) {
            return readAnswer(response, messagesProtocol);
        });
}

QFuture<QString> AIService::testConnection() const
{
    // Takes the same path as a real request, so a wrong key, model or address fails here in the
    // same way. The reply's wording is not compared: an answer other than "OK" passes too.
    return chat(QStringLiteral("You are a helpful assistant."), QStringLiteral("Say 'OK' in one word."), 10);
}
