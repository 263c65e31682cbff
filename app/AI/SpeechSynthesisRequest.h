#pragma once

#include "AI/Records/TTSConfig.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

// One request to the speech service: the voice and speed of the settings, the text
// unchanged, MP3 audio asked for.
struct SpeechSynthesisRequest {
    using Header = QPair<QByteArray, QByteArray>;

    // The service the application talks to; only tests pass another root.
    static inline const QString serviceRoot = QStringLiteral("https://openspeech.bytedance.com");

    QUrl url;
    QList<Header> headers;
    QByteArray body;

    // `root` is a scheme and authority without a trailing "/"; the path is "/api/v1/tts".
    static SpeechSynthesisRequest build(const TTSConfig &config, const QString &text,
                                        const QString &root = serviceRoot);
};
