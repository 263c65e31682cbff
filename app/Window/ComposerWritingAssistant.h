#pragma once

#include "AI/AIWritingAssistant.h"
#include "Editor/DayFeed/WritingAssistant.h"

// The composer's writing help served by the configured chat-completion service.
class ComposerWritingAssistant : public WritingAssistant {
public:
    explicit ComposerWritingAssistant(const AIConfig &config);

    QFuture<QString> organize(const QString &text) override;
    QFuture<QString> polish(const QString &text) override;
    QFuture<QString> expand(const QString &text) override;
    QFuture<QString> summarize(const QString &text) override;
    QFuture<QString> translate(const QString &text) override;
    QFuture<QString> greeting(const QString &dateInfo) override;

    // One assistant per action, from the settings of that moment.
    static WritingAssistantFactory factory();
    // Registers factory() behind the composer's seam; called once at start-up.
    static void install();

private:
    AIWritingAssistant m_assistant;
};
