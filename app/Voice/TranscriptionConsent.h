#pragma once

#include <QString>
#include <optional>

// The user's answer, per host, to whether recordings may be sent there for transcription,
// kept in the user defaults.
class TranscriptionConsent {
public:
    static std::optional<bool> remembered(const QString &host);
    static void remember(const QString &host, bool allowed);
    // "转文字需要把录音发送到你设置的 AI 服务（<host>），是否允许？"
    static QString question(const QString &host);
};
