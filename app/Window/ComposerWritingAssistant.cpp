/*
 * Passes each writing action straight on to an AIWritingAssistant built from the configuration
 * given at construction, and returns its future unchanged. install() registers a factory with
 * ComposerSeams, through which the composer can obtain such assistants.
 */
#include "Window/ComposerWritingAssistant.h"

#include "Editor/DayFeed/ComposerSeams.h"

ComposerWritingAssistant::ComposerWritingAssistant(const AIConfig &config) : m_assistant(config) {}

QFuture<QString> ComposerWritingAssistant::organize(const QString &text) { return m_assistant.organize(text); }

QFuture<QString> ComposerWritingAssistant::polish(const QString &text) { return m_assistant.polish(text); }

QFuture<QString> ComposerWritingAssistant::expand(const QString &text) { return m_assistant.expand(text); }

QFuture<QString> ComposerWritingAssistant::summarize(const QString &text) { return m_assistant.summarize(text); }

QFuture<QString> ComposerWritingAssistant::translate(const QString &text) { return m_assistant.translate(text); }

QFuture<QString> ComposerWritingAssistant::greeting(const QString &dateInfo) { return m_assistant.greeting(dateInfo); }

WritingAssistantFactory ComposerWritingAssistant::factory()
{
    // Captures nothing, so it can be kept for any time; each call builds a separate assistant that
    // the caller owns.
    return [](const AIConfig &config) { return std::make_unique<ComposerWritingAssistant>(config); };
}

void ComposerWritingAssistant::install()
{
    ComposerSeams::registerWritingAssistant(factory());
}
