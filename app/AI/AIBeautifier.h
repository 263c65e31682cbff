#pragma once

#include "AI/AIService.h"

// The memo rewrite: the original memo, the current version and the user's instruction in
// one chat request with the rewrite prompt and 2048 tokens, answered untrimmed.
class AIBeautifier {
public:
    explicit AIBeautifier(const AIConfig &config, TimerKit::Scheduler scheduler = TimerKit::callingThreadScheduler());

    QFuture<QString> refine(const QString &original, const QString &current, const QString &instruction,
                            const CancellationToken &cancellation = CancellationToken()) const;

    // The user message of refine(); an empty current text is replaced by the original.
    static QString refineMessage(const QString &original, const QString &current, const QString &instruction);

private:
    AIService m_service;
};
