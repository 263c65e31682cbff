/*
 * Sends text to the speech service and delivers the audio as bytes or as a file. Short text is one
 * request; long text is split, requested piece by piece and joined, and both file variants end in
 * the same write step. Errors travel through the futures: a failed request skips the continuations
 * after it, so no further piece is sent and no file is written.
 */
#include "AI/SpeechSynthesisClient.h"

#include "AI/SpeechSynthesisAnswer.h"
#include "AI/SpeechSynthesisError.h"
#include "AI/SpeechTextChunker.h"
#include "Core/Concurrency/Background.h"

SpeechSynthesisClient::SpeechSynthesisClient(TTSConfig config, QObject *parent)
    : SpeechSynthesisClient(std::move(config), Setup(), parent)
{
}

// The timeouts are read from the member because the parameter has been moved from by then. This
// needs m_setup to be declared before m_session.
SpeechSynthesisClient::SpeechSynthesisClient(TTSConfig config, Setup setup, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_setup(std::move(setup)), m_session(this, m_setup.timeouts)
{
}

QFuture<QByteArray> SpeechSynthesisClient::synthesize(const QString &text)
{
    // Reported through the future like the other errors, so callers have one place to handle them;
    // nothing is sent.
    if (!m_config.isConfigured())
        return QtFuture::makeExceptionalFuture<QByteArray>(std::make_exception_ptr(SpeechSynthesisError::notConfigured()));
    const SpeechSynthesisRequest request = SpeechSynthesisRequest::build(m_config, text, m_setup.serviceRoot);
    // The continuation holds its own copy of the answer reader and does not use the client. An
    // exception thrown in it becomes the future's error.
    return m_session.post({request.url, request.headers, request.body})
        .then(QtFuture::Launch::Sync, [answer = SpeechSynthesisAnswer(m_config)](const HttpSession::Response &response) {
            if (response.status == 0)
                throw SpeechSynthesisError::connectionFailed(QStringLiteral("无效响应"));
            return answer.audio(response.status, response.body);
        });
}

// Sends the text as a single request whatever its length; synthesizeLongText is the variant that
// splits.
QFuture<QString> SpeechSynthesisClient::synthesizeToFile(const QString &text)
{
    return writeAudio(synthesize(text));
}

QFuture<QString> SpeechSynthesisClient::synthesizeLongText(const QString &text)
{
    return writeAudio(synthesizeInOrder(SpeechTextChunker::chunks(text), QByteArray()));
}

QFuture<QByteArray> SpeechSynthesisClient::synthesizeInOrder(QStringList chunks, QByteArray joined)
{
    // Ends the recursion: for pieces A, B and C, joined grows from empty to A, AB and ABC, and the
    // fourth call returns it.
    if (chunks.isEmpty())
        return QtFuture::makeReadyFuture(joined);
    const QString next = chunks.takeFirst();
    // Each chunk is sent once the previous one's audio has arrived; the MP3 streams are
    // simply concatenated.
    return synthesize(next)
        .then(this,
              [this, chunks, joined](const QByteArray &audio) { return synthesizeInOrder(chunks, joined + audio); })
        .unwrap();
}

QFuture<QString> SpeechSynthesisClient::writeAudio(QFuture<QByteArray> audio)
{
    // The folder is captured by value, so the background write does not reach into the client.
    // With the client as context, the continuations run on its thread and are dropped if it is
    // destroyed first.
    return audio
        .then(this,
              [this, folder = m_setup.audioFolder](const QByteArray &bytes) {
                  // Written off this thread; the path comes back to it, so whoever waits
                  // on the client is answered on the client's own thread.
                  return Background::run([folder, bytes] { return folder.write(bytes); })
                      .then(this, [](const QString &path) { return path; });
              })
        .unwrap();
}
