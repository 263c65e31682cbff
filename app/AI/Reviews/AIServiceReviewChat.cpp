/*
 * Connects a review run to the chat client; send() passes the object's cancellation token along so
 * that abort() can reach the request.
 */
#include "AI/Reviews/AIServiceReviewChat.h"

ReviewChatFactory AIServiceReviewChat::factory()
{
    return [](const AIConfig &config) -> std::unique_ptr<ReviewChat> {
        return std::make_unique<AIServiceReviewChat>(config);
    };
}

QFuture<QString> AIServiceReviewChat::send(const ReviewRequest &request)
{
    return m_service.chat(request.systemPrompt, request.userMessage, ReviewRequest::maxTokens, m_cancellation);
}
