/*
 * Decides what an answer of the speech service means. A status other than 200 is a failure; with
 * 200, a JSON object may carry an error code or Base64 audio, and a body that is not a JSON object
 * is taken as the audio itself. Both failure paths end in the same text builder, which replaces
 * the service's wording with advice when the voice has not been granted.
 */
#include "AI/SpeechSynthesisAnswer.h"

#include "AI/SpeechSynthesisError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

// The body as a JSON object, or none.
std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A JSON number that is a whole number; 3000 and 3000.0 are the same value on the wire.
std::optional<qint64> integerMember(const QJsonObject &object, const QString &key)
{
    // The text "3000" is not a number and gives none, as does an absent key. 3000.5 is cut to
    // 3000, differs from the original and is refused too.
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    const auto whole = static_cast<qint64>(number);
    if (static_cast<double>(whole) != number)
        return std::nullopt;
    return whole;
}

std::optional<QString> textMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the bytes count as an error instead of
    // waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString performs the conversion. It has to happen before hasError is asked,
    // because decode alone returns a lazy result.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

const QString unknownError = QStringLiteral("未知错误");
const qint64 successCode = 3000;
const qint64 voiceNotGrantedCode = 3001;

} // namespace

QByteArray SpeechSynthesisAnswer::audio(int status, const QByteArray &body) const
{
    if (status != 200) {
        // A body that is not valid UTF-8 cannot be shown, so the generic text stands in for it.
        const QString fallback = strictUtf8(body).value_or(unknownError);
        throw SpeechSynthesisError::synthesisFailed(failureText(status, body, fallback));
    }
    const std::optional<QJsonObject> object = jsonObject(body);
    if (object) {
        const std::optional<qint64> code = integerMember(*object, QStringLiteral("code"));
        // A missing code is not treated as a failure; the data member is then looked at as usual.
        if (code && *code != successCode) {
            const QString message = textMember(*object, QStringLiteral("message")).value_or(unknownError);
            // No status is passed, so the text has no "HTTP 200" in front. The message serves as
            // its own fallback.
            throw SpeechSynthesisError::synthesisFailed(failureText(std::nullopt, code, message, message));
        }
        if (const std::optional<QString> data = textMember(*object, QStringLiteral("data"))) {
            // Strict: standard alphabet with padding, no line breaks or spaces.
            const QByteArray::FromBase64Result decoded =
                QByteArray::fromBase64Encoding(data->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // The length test refuses text without its padding: six characters leave a remainder
            // of two.
            if (!decoded || data->size() % 4 != 0)
                throw SpeechSynthesisError::audioDecodeFailed();
            return *decoded;
        }
    }
    if (body.isEmpty())
        throw SpeechSynthesisError::audioDecodeFailed();
    return body; // raw audio
}

QString SpeechSynthesisAnswer::failureText(std::optional<int> status, const QByteArray &body,
                                           const QString &fallback) const
{
    // A JSON body supplies the code and message by which a missing grant is recognised. Other
    // bodies keep the fallback, so status 500 with the body "busy" reads "HTTP 500: busy".
    if (const std::optional<QJsonObject> object = jsonObject(body))
        return failureText(status, integerMember(*object, QStringLiteral("code")),
                           textMember(*object, QStringLiteral("message")).value_or(fallback), fallback);
    return status ? QStringLiteral("HTTP %1: ").arg(*status) + fallback : fallback;
}

QString SpeechSynthesisAnswer::failureText(std::optional<int> status, std::optional<qint64> code,
                                           const QString &message, const QString &fallback) const
{
    const QString prefix = status ? QStringLiteral("HTTP %1: ").arg(*status) : QString();
    // An absent code never equals 3001, so the wording of the message can still reveal the case.
    // The advice names the resource and voice from the configuration, then quotes the original
    // message.
    if (code == voiceNotGrantedCode || message.contains(QStringLiteral("not granted"), Qt::CaseInsensitive))
        return prefix + QStringLiteral("当前音色或 TTS 资源未授权。ResourceId: ") + m_config.resourceID()
               + QStringLiteral("，Voice: ") + m_config.effectiveVoiceType()
               + QStringLiteral("。请换回已开通音色，或在豆包控制台开通对应音色资源。原始错误：") + message;
    return prefix + fallback;
}
