#pragma once

#include "Core/Extensions/ZaveloError.h"

// A transcription that did not produce a result. message() is the text the user sees.
class TranscriberError : public ZaveloError {
public:
    enum class Kind { recognitionFailed, audioExportFailed, notAuthorized };

    // "语音识别失败: " + reason
    static TranscriberError recognitionFailed(const QString &reason)
    {
        return TranscriberError(Kind::recognitionFailed, QStringLiteral("语音识别失败: ") + reason);
    }
    // "音频切片失败: " + reason
    static TranscriberError audioExportFailed(const QString &reason)
    {
        return TranscriberError(Kind::audioExportFailed, QStringLiteral("音频切片失败: ") + reason);
    }
    // Recordings may not go to the online service: the answer is kept, and changed, under
    // Settings → "AI 服务".
    static TranscriberError notAuthorized()
    {
        return TranscriberError(Kind::notAuthorized, QStringLiteral("未授权语音识别，请在「设置 → AI 服务」中允许"));
    }
    // The reason given when no recognition engine is set up.
    static QString unavailableReason() { return QStringLiteral("语音识别服务不可用"); }

    Kind kind() const { return m_kind; }

private:
    TranscriberError(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

    Kind m_kind;
};
