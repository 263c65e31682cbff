#pragma once

#include "AI/AIService.h"

// The composer's writing help: each operation is one chat request with its fixed prompt
// and 2048 tokens, answered untrimmed; failures are the chat client's, unchanged.
class AIWritingAssistant {
public:
    explicit AIWritingAssistant(const AIConfig &config, TimerKit::Scheduler scheduler = TimerKit::callingThreadScheduler());

    QFuture<QString> organize(const QString &text) const;
    QFuture<QString> polish(const QString &text) const;
    QFuture<QString> expand(const QString &text) const;
    QFuture<QString> summarize(const QString &text) const;
    QFuture<QString> translate(const QString &text) const;
    // `dateInfo` is the composer's line describing today.
    QFuture<QString> greeting(const QString &dateInfo) const;

private:
    AIService m_service;
};
