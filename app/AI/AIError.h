/*
 * Gives each failure of the chat client a kind that code can test and a finished message for the
 * user. Errors are made through the named factories, which keep kind and wording in step.
 */
#pragma once

#include "Core/Extensions/ZaveloError.h"

// The chat client's own failures; message() is the text the user sees.
class AIError : public ZaveloError {
public:
    enum class Kind { networkError, apiError, decodingError, notConfigured, timeout };

    static AIError networkError(const QString &detail) { return {Kind::networkError, QStringLiteral("网络错误: ") + detail}; }
    static AIError apiError(const QString &detail) { return {Kind::apiError, QStringLiteral("API 错误: ") + detail}; }
    static AIError decodingError(const QString &detail) { return {Kind::decodingError, QStringLiteral("解码错误: ") + detail}; }
    static AIError notConfigured() { return {Kind::notConfigured, QStringLiteral("AI 未配置，请在设置中填写 API Key")}; }
    static AIError timeout() { return {Kind::timeout, QStringLiteral("请求超时，请检查网络后重试")}; }

    Kind kind() const { return m_kind; }

private:
    // Not explicit, because the factories' braced returns need an implicit conversion.
    AIError(Kind kind, const QString &message) : ZaveloError(message), m_kind(kind) {}

    Kind m_kind;
};
