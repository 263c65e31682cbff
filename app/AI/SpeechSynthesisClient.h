#pragma once

#include "AI/Records/TTSConfig.h"
#include "AI/SpeechAudioFolder.h"
#include "AI/SpeechSynthesisRequest.h"
#include "Core/Network/HttpSession.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

// Turns text into MP3 audio through the speech service, one request per piece of text.
// Built from a copy of the settings for each read-aloud; keeps no state between requests
// and retries nothing. Lives on the thread that creates it, where its futures settle; the
// caller keeps it alive until they have. Failures: SpeechSynthesisError, or the
// session's TransportError / CancellationError, or the folder's FileError.
class SpeechSynthesisClient : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString serviceRoot = SpeechSynthesisRequest::serviceRoot; // tests: the loopback server
        SpeechAudioFolder audioFolder = SpeechAudioFolder::standard();
        HttpSession::Timeouts timeouts;
    };

    explicit SpeechSynthesisClient(TTSConfig config, QObject *parent = nullptr);
    SpeechSynthesisClient(TTSConfig config, Setup setup, QObject *parent = nullptr);

    const TTSConfig &config() const { return m_config; }

    // One request: the text's MP3 bytes.
    QFuture<QByteArray> synthesize(const QString &text);
    // One request, the audio written to a new file of the audio folder: its path.
    QFuture<QString> synthesizeToFile(const QString &text);
    // The whole text in one new audio file: a long text is cut into chunks, sent one after
    // another, and their audio joined in order. No file is written after a failure.
    QFuture<QString> synthesizeLongText(const QString &text);

private:
    QFuture<QByteArray> synthesizeInOrder(QStringList chunks, QByteArray joined);
    QFuture<QString> writeAudio(QFuture<QByteArray> audio);

    const TTSConfig m_config;
    const Setup m_setup;
    HttpSession m_session;
};
