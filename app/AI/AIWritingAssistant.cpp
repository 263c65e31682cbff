/*
 * Offers the writing operations as thin calls to the chat client, each pairing a fixed prompt with
 * the caller's text as the user message. They share only the client and the token limit, and an
 * empty text is sent as it is.
 */
#include "AI/AIWritingAssistant.h"

#include "AI/WritingPrompts.h"

namespace {
// Limits the answer, not the input; an answer that needs more may come back cut off.
constexpr int maxTokens = 2048;
}

AIWritingAssistant::AIWritingAssistant(const AIConfig &config, TimerKit::Scheduler scheduler)
    : m_service(config, std::move(scheduler))
{
}

QFuture<QString> AIWritingAssistant::organize(const QString &text) const
{
    return m_service.chat(WritingPrompts::organize(), text, maxTokens);
}

QFuture<QString> AIWritingAssistant::polish(const QString &text) const
{
    return m_service.chat(WritingPrompts::polish(), text, maxTokens);
}

QFuture<QString> AIWritingAssistant::expand(const QString &text) const
{
    return m_service.chat(WritingPrompts::expand(), text, maxTokens);
}

QFuture<QString> AIWritingAssistant::summarize(const QString &text) const
{
    return m_service.chat(WritingPrompts::summarize(), text, maxTokens);
}

QFuture<QString> AIWritingAssistant::translate(const QString &text) const
{
    return m_service.chat(WritingPrompts::translate(), text, maxTokens);
}

QFuture<QString> AIWritingAssistant::greeting(const QString &dateInfo) const
{
    return m_service.chat(WritingPrompts::greeting(), dateInfo, maxTokens);
}
