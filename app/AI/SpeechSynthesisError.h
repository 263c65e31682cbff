/*
 * Builds the errors of the speech client: each factory puts its Chinese text into the message, and
 * the inherited constructors hand it to ZaveloError.
 */
#pragma once

#include "Core/Extensions/ZaveloError.h"

// A failure of the speech-synthesis client; message() is the text shown after
// "语音合成失败：".
class SpeechSynthesisError : public ZaveloError {
public:
    using ZaveloError::ZaveloError;

    static SpeechSynthesisError connectionFailed(const QString &detail)
    {
        // The detail is appended unchanged: "timeout" gives "连接失败: timeout".
        return SpeechSynthesisError(QStringLiteral("连接失败: ") + detail);
    }
    static SpeechSynthesisError synthesisFailed(const QString &detail)
    {
        return SpeechSynthesisError(QStringLiteral("合成失败: ") + detail);
    }
    static SpeechSynthesisError notConfigured()
    {
        return SpeechSynthesisError(QStringLiteral("TTS 未配置，请在设置中填写豆包 App ID、Token 和 Secret Key"));
    }
    static SpeechSynthesisError audioDecodeFailed() { return SpeechSynthesisError(QStringLiteral("音频解码失败")); }
};
