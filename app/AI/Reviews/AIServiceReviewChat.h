/*
 * Declares a review chat that owns its client and its cancellation token.
 */
#pragma once

#include "AI/AIService.h"
#include "AI/Reviews/ReviewChat.h"
#include "Core/Storage/CancellationToken.h"

// A review's request through the configured chat-completion service.
class AIServiceReviewChat : public ReviewChat {
public:
    explicit AIServiceReviewChat(const AIConfig &config) : m_service(config) {}

    static ReviewChatFactory factory();

    QFuture<QString> send(const ReviewRequest &request) override;
    void abort() override { m_cancellation.cancel(); }

private:
    AIService m_service;
    // Used by every send() of this object and not renewed after abort(), so a new run needs a new
    // object.
    CancellationToken m_cancellation;
};
