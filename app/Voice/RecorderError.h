#pragma once

#include "Core/Extensions/ZaveloError.h"

// A voice recording that could not be started, continued or finished. message() is the
// text the user sees.
class RecorderError : public ZaveloError {
public:
    enum class Kind { setupFailed, alreadyRecording, notRecording };

    // "录音初始化失败: " + reason
    static RecorderError setupFailed(const QString &reason)
    {
        return RecorderError(Kind::setupFailed, QStringLiteral("录音初始化失败: ") + reason);
    }
    static RecorderError alreadyRecording() { return RecorderError(Kind::alreadyRecording, QStringLiteral("已在录音中")); }
    static RecorderError notRecording() { return RecorderError(Kind::notRecording, QStringLiteral("未在录音")); }

    Kind kind() const { return m_kind; }

private:
    RecorderError(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

    Kind m_kind;
};
