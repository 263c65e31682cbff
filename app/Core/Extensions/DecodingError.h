#pragma once

#include "Core/Extensions/ZaveloError.h"

// A keyed record (JSON or YAML) that does not decode: a missing required key or a value of
// the wrong type. The message describes which key and why; callers decide what to show.
class DecodingError : public ZaveloError {
public:
    using ZaveloError::ZaveloError;

    enum class Expected { text, integer, number, boolean, list, mapping };

    // `path` names the value inside the document, for example "audio_transcripts.a.m4a.text"
    // or "segments[2]"; empty for the document itself.
    static DecodingError missingKey(const QString &path)
    {
        return DecodingError(QStringLiteral("缺少键“%1”").arg(path));
    }

    static DecodingError typeMismatch(const QString &path, Expected expected)
    {
        if (path.isEmpty())
            return DecodingError(QStringLiteral("文档的顶层应为%1").arg(name(expected)));
        return DecodingError(QStringLiteral("“%1”的值应为%2").arg(path, name(expected)));
    }

    // A value of the right kind that is none of the accepted ones (an unknown mode name).
    static DecodingError invalidValue(const QString &path, const QString &value)
    {
        return DecodingError(QStringLiteral("“%1”的值“%2”无效").arg(path, value));
    }

private:
    static QString name(Expected expected)
    {
        switch (expected) {
        case Expected::text:
            return QStringLiteral("文本");
        case Expected::integer:
            return QStringLiteral("整数");
        case Expected::number:
            return QStringLiteral("数字");
        case Expected::boolean:
            return QStringLiteral("布尔值");
        case Expected::list:
            return QStringLiteral("列表");
        case Expected::mapping:
            return QStringLiteral("映射");
        }
        return QString();
    }
};
