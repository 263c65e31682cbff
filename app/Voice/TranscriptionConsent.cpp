/*
 * Keeps one yes or no in the user defaults for each pair of host and API key, under a name made by
 * hashing both. Reading, writing and removing derive that name the same way, so they meet the same
 * entry only when given exactly the same strings.
 */
#include "Voice/TranscriptionConsent.h"

#include "Core/Extensions/UserDefaults.h"

#include <QCryptographicHash>

namespace {
QString transcriptionConsentKey(const QString &host, const QString &apiKey)
{
    // A one-way fingerprint: the defaults file must not become a second home of the key.
    QCryptographicHash fingerprint(QCryptographicHash::Sha256);
    fingerprint.addData(QByteArrayLiteral("zavelo-transcription-consent\n"));
    fingerprint.addData(host.toUtf8());
    // The line break keeps the two parts apart: host "ab" with key "c" must not hash like "a" with
    // "bc".
    fingerprint.addData(QByteArrayLiteral("\n"));
    fingerprint.addData(apiKey.toUtf8());
    return QStringLiteral("transcriptionUploadAllowed/") + QString::fromLatin1(fingerprint.result().toHex());
}
} // namespace

std::optional<bool> TranscriptionConsent::remembered(const QString &host, const QString &apiKey)
{
    const QVariant value = UserDefaults::standard()->value(transcriptionConsentKey(host, apiKey));
    // No entry means not answered yet, which differs from a stored false, a refusal.
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

void TranscriptionConsent::remember(const QString &host, const QString &apiKey, bool allowed)
{
    UserDefaults::standard()->setValue(transcriptionConsentKey(host, apiKey), allowed);
}

void TranscriptionConsent::forget(const QString &host, const QString &apiKey)
{
    UserDefaults::standard()->remove(transcriptionConsentKey(host, apiKey));
}

QString TranscriptionConsent::question(const QString &host)
{
    return QStringLiteral("转文字需要把录音发送到你设置的 AI 服务（") + host + QStringLiteral("），是否允许？");
}
