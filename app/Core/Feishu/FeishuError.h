#pragma once

#include "Core/Extensions/ZaveloError.h"

// A failure of a Feishu Open Platform call; message() is the text the user sees.
class FeishuError : public ZaveloError {
public:
    enum class Kind { httpError, apiError, tokenFailed, invalidResponse, resourceTooLarge, invalidIdentifier };

    // "飞书 HTTP 错误 503"
    static FeishuError httpError(int status);
    // "飞书 API 错误 code=99 message"
    static FeishuError apiError(qint64 code, const QString &message);
    // "获取 token 失败 code=0"
    static FeishuError tokenFailed(qint64 code);
    // "飞书返回无效响应"
    static FeishuError invalidResponse();
    // "飞书资源超过 100 MB"
    static FeishuError resourceTooLarge();
    // "飞书消息标识无效": an id or key that cannot stand as one path segment ("", ".", "..").
    static FeishuError invalidIdentifier();

    Kind kind() const { return m_kind; }

private:
    FeishuError(Kind kind, QString message) : ZaveloError(std::move(message)), m_kind(kind) {}

    Kind m_kind;
};
