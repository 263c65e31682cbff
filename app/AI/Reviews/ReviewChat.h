#pragma once

#include "AI/Records/AIConfig.h"
#include "AI/Reviews/ReviewComposer.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

// The chat request of one review run.
class ReviewChat {
public:
    virtual ~ReviewChat() = default;

    // The reply, or the chat service's error; finishes on the thread that sent it.
    virtual QFuture<QString> send(const ReviewRequest &request) = 0;
    // Ends a request still under way; its future then fails.
    virtual void abort() = 0;
};

// Builds the chat of one run from the AI settings as they were when the run started.
using ReviewChatFactory = std::function<std::unique_ptr<ReviewChat>(const AIConfig &config)>;
