/*
 * Assembles one synthesis request as plain data (URL, headers and compact JSON body) and sends
 * nothing itself. The body and the headers are filled from the same settings, so the API key goes
 * into both the JSON token and the Authorization header.
 */
#include "AI/SpeechSynthesisRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

QByteArray lowerCaseUuid()
{
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

} // namespace

SpeechSynthesisRequest SpeechSynthesisRequest::build(const TTSConfig &config, const QString &text,
                                                     const QString &root)
{
    QJsonObject app{{QStringLiteral("cluster"), QStringLiteral("volcano_tts")}};
    // An empty App ID or key leaves its field out of the JSON rather than sending an empty string;
    // the Authorization header below is written either way.
    if (!config.appid.isEmpty())
        app.insert(QStringLiteral("appid"), config.appid);
    if (!config.apiKey.isEmpty())
        app.insert(QStringLiteral("token"), config.apiKey);
    const QJsonObject body{
        {QStringLiteral("app"), app},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("uid"), QStringLiteral("zavelo")}}},
        {QStringLiteral("audio"),
         QJsonObject{{QStringLiteral("voice_type"), config.effectiveVoiceType()},
                     {QStringLiteral("encoding"), QStringLiteral("mp3")},
                     {QStringLiteral("speed_ratio"), config.speedRatio}}},
        {QStringLiteral("request"),
         QJsonObject{{QStringLiteral("reqid"), QString::fromLatin1(lowerCaseUuid())},
                     {QStringLiteral("text"), text},
                     {QStringLiteral("operation"), QStringLiteral("query")}}},
    };

    SpeechSynthesisRequest request;
    request.url = QUrl(root + QStringLiteral("/api/v1/tts"));
    // X-Api-Request-Id comes from its own call, so it differs from the reqid in the body.
    request.headers = {
        {"Content-Type", "application/json"},
        {"Authorization", "Bearer; " + config.apiKey.toUtf8()},
        {"X-Api-Resource-Id", config.resourceID().toUtf8()},
        {"X-Api-Request-Id", lowerCaseUuid()},
    };
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}
