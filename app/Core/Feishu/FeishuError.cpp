/*
 * Builds the errors of the Feishu code, pairing a kind that callers can test with a finished
 * Chinese text for display.
 */
#include "Core/Feishu/FeishuError.h"

FeishuError FeishuError::httpError(int status)
{
    return {Kind::httpError, QStringLiteral("飞书 HTTP 错误 %1").arg(status)};
}

FeishuError FeishuError::apiError(qint64 code, const QString &message)
{
    return {Kind::apiError, QStringLiteral("飞书 API 错误 code=%1 %2").arg(code).arg(message)};
}

FeishuError FeishuError::tokenFailed(qint64 code)
{
    return {Kind::tokenFailed, QStringLiteral("获取 token 失败 code=%1").arg(code)};
}

FeishuError FeishuError::invalidResponse()
{
    return {Kind::invalidResponse, QStringLiteral("飞书返回无效响应")};
}

FeishuError FeishuError::resourceTooLarge()
{
    // The limit is written into the text, so it must be edited by hand if the limit itself
    // changes.
    return {Kind::resourceTooLarge, QStringLiteral("飞书资源超过 100 MB")};
}

FeishuError FeishuError::invalidIdentifier()
{
    return {Kind::invalidIdentifier, QStringLiteral("飞书消息标识无效")};
}
