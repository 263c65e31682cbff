#pragma once

#include "AI/Records/AIConfig.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"

#include <QFuture>
#include <QString>
#include <memory>

class HttpSession;

// One system prompt and one user message to the configured chat-completion service, one
// answer back: the Messages protocol for Claude, the chat-completions protocol for every
// other provider. No state between requests, no retry, no logging. Built on the thread
// that is to receive the answers (the main thread for the app's callers).
//
// Failures: AIError (not configured, invalid address, HTTP status other than 200, an
// answer without the expected field), DecodingError with the JSON parser's text, and the
// session's TransportError / CancellationError unchanged.
class AIService {
public:
    explicit AIService(AIConfig config, TimerKit::Scheduler scheduler = TimerKit::callingThreadScheduler());
    ~AIService();

    // The answer exactly as sent (not trimmed). The request outlives this object.
    QFuture<QString> chat(const QString &systemPrompt, const QString &userMessage, int maxTokens,
                          const CancellationToken &cancellation = CancellationToken()) const;
    // The settings sheet's connection check: a one-word answer.
    QFuture<QString> testConnection() const;

    // The endpoint text a request goes to: the effective base URL followed by the
    // protocol's path, nothing trimmed (a base ending in "/" gives "//v1"). Doubao's base
    // already carries its API version, so only "/chat/completions" follows it.
    static QString endpoint(const AIConfig &config);

private:
    AIConfig m_config;
    std::shared_ptr<HttpSession> m_session;
};
