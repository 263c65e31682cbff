#pragma once

#include <QString>
#include <optional>

// The user's answer to whether recordings may be sent to the configured service for
// transcription, kept in the user defaults for that host and API key: a change of either
// asks again. Only a fingerprint of the two is stored, never the key. A question closed
// without an answer is not remembered. Settings → "AI 服务" shows the answer and changes it.
class TranscriptionConsent {
public:
    enum class Answer { allowed, refused, unanswered };

    static std::optional<bool> remembered(const QString &host, const QString &apiKey);
    static void remember(const QString &host, const QString &apiKey, bool allowed);
    // Forgets the answer: the next transcription asks again.
    static void forget(const QString &host, const QString &apiKey);
    // "转文字需要把录音发送到你设置的 AI 服务（<host>），是否允许？"
    static QString question(const QString &host);
};
