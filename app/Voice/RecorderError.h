#pragma once

#include "Core/Extensions/ZaveloError.h"

// A voice recording that could not be started, continued or finished, or that left nothing
// playable. message() is the text the user sees.
class RecorderError : public ZaveloError {
public:
    enum class Kind { setupFailed, alreadyRecording, notRecording, unplayable };

    // "录音初始化失败: " + reason
    static RecorderError setupFailed(const QString &reason)
    {
        return RecorderError(Kind::setupFailed, QStringLiteral("录音初始化失败: ") + reason);
    }
    static RecorderError alreadyRecording() { return RecorderError(Kind::alreadyRecording, QStringLiteral("已在录音中")); }
    static RecorderError notRecording() { return RecorderError(Kind::notRecording, QStringLiteral("未在录音")); }
    // What a recording left holds no sound that can be played (cut before any was written).
    static RecorderError unplayable() { return RecorderError(Kind::unplayable, QStringLiteral("录音文件已损坏，无法播放")); }

    Kind kind() const { return m_kind; }

private:
    RecorderError(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

    Kind m_kind;
};
