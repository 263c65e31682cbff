#pragma once

#include "AI/Records/TTSConfig.h"

#include <QByteArray>
#include <optional>

// Reads the speech service's answer to one request: the MP3 bytes, or a
// SpeechSynthesisError with the text the user sees.
class SpeechSynthesisAnswer {
public:
    explicit SpeechSynthesisAnswer(TTSConfig config) : m_config(std::move(config)) {}

    // The audio of an answer with this HTTP status and body; throws SpeechSynthesisError.
    QByteArray audio(int status, const QByteArray &body) const;

private:
    QString failureText(std::optional<int> status, const QByteArray &body, const QString &fallback) const;
    QString failureText(std::optional<int> status, std::optional<qint64> code, const QString &message,
                        const QString &fallback) const;

    TTSConfig m_config;
};
