#include "Voice/TranscriptionConsent.h"

#include "Core/Extensions/UserDefaults.h"

namespace {
QString transcriptionConsentKey(const QString &host)
{
    // Hosts never hold "/", so each answer is one key of the group.
    return QStringLiteral("transcriptionUploadAllowed/") + host;
}
} // namespace

std::optional<bool> TranscriptionConsent::remembered(const QString &host)
{
    const QVariant value = UserDefaults::standard()->value(transcriptionConsentKey(host));
    if (!value.isValid())
        return std::nullopt;
    return value.toBool();
}

void TranscriptionConsent::remember(const QString &host, bool allowed)
{
    UserDefaults::standard()->setValue(transcriptionConsentKey(host), allowed);
}

QString TranscriptionConsent::question(const QString &host)
{
    return QStringLiteral("转文字需要把录音发送到你设置的 AI 服务（") + host + QStringLiteral("），是否允许？");
}
