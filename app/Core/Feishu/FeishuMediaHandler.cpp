/*
 * Carries one media message through a chain of futures that ends in a single bool: token,
 * download, attachment file, memo. Voice adds a conversion before the file is stored and a
 * transcription after it. Continuations given `this` as context run on this object's thread, where
 * the writer is called; the conversion goes through Background::run. The file is saved before the
 * memo is written, because the memo refers to it by the name that saving returns.
 */
#include "Core/Feishu/FeishuMediaHandler.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Feishu/FeishuAPI.h"
#include "Core/Feishu/FeishuMemoWriter.h"
#include "Voice/VoiceTranscriber.h"

#include <QDir>

FeishuMediaHandler::FeishuMediaHandler(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

QFuture<bool> FeishuMediaHandler::handle(FeishuMessageIntake::MediaKind kind, const QString &resourceKey,
                                         const QString &messageId, const QDate &day)
{
    const bool image = kind == FeishuMessageIntake::MediaKind::image;
    FeishuAPI *api = m_services.api;
    const auto type = image ? FeishuAPI::ResourceType::image : FeishuAPI::ResourceType::file;
    // The download itself returns a future, so the first unwrap() flattens it. The next step takes
    // the future, not the bytes, and therefore also runs when an earlier step has thrown.
    return m_services.token()
        .then(this, [api, messageId, resourceKey, type](const QString &token) {
            return api->downloadMessageResource(messageId, resourceKey, token, type);
        })
        .unwrap()
        .then(this, [this, image, resourceKey, messageId, day](QFuture<QByteArray> done) {
            QByteArray bytes;
            try {
                // result() rethrows what went wrong upstream, so a failure to get the token also
                // lands here and is logged as a failed download.
                bytes = done.result();
            } catch (...) {
                const QString reason = ZaveloError::describe(std::current_exception());
                qCCritical(Logger::feishu).noquote()
                    << (image ? Logger::withPrivate(u"图片下载失败 image_key=%1：%2", resourceKey, reason)
                              : Logger::withPrivate(u"语音下载失败 file_key=%1 msg_id=%2：%3", resourceKey, messageId,
                                                    reason));
                return QtFuture::makeReadyFuture(false);
            }
            return image ? storeImage(bytes, messageId, day) : storeVoice(bytes, messageId, day);
        })
        .unwrap();
}

QFuture<bool> FeishuMediaHandler::storeImage(const QByteArray &bytes, const QString &messageId, const QDate &day)
{
    // "jpg" is only the fallback extension, used when the bytes do not reveal their own type. No
    // name comes back either when the day takes no changes.
    const std::optional<QString> name = m_services.writer->saveAttachment(bytes, QStringLiteral("jpg"), day);
    if (!name) {
        qCCritical(Logger::feishu) << "图片落地失败";
        return QtFuture::makeReadyFuture(false);
    }
    return QtFuture::makeReadyFuture(writeMemo(imageBody, *name, messageId, day, true));
}

QFuture<bool> FeishuMediaHandler::storeVoice(const QByteArray &bytes, const QString &messageId, const QDate &day)
{
    // A copy of the function goes to the worker, so the conversion does not reach into this
    // object. An unset function gives the same empty result as a failed conversion.
    auto convert = m_services.convertToM4A;
    return Background::run([convert, bytes] { return convert ? convert(bytes) : std::nullopt; })
        .then(this, [this, messageId, day](const std::optional<QByteArray> &m4a) {
            if (!m4a) {
                qCCritical(Logger::feishu) << "语音转码失败，不记录";
                return QtFuture::makeReadyFuture(false);
            }
            const std::optional<QString> name = m_services.writer->saveAttachment(*m4a, QStringLiteral("m4a"), day);
            if (!name) {
                qCCritical(Logger::feishu) << "语音落地失败";
                return QtFuture::makeReadyFuture(false);
            }
            // The continuation below captures this pointer and so keeps the engine alive until the
            // transcription ends. Held only here, it would be destroyed when this lambda returns,
            // with the work still running.
            std::shared_ptr<VoiceTranscriber> transcriber(
                m_services.makeTranscriber ? m_services.makeTranscriber().release() : nullptr);
            // Without an engine this ready, empty text goes through the same continuation and ends
            // in the default body.
            QFuture<QString> transcript = QtFuture::makeReadyFuture(QString());
            if (transcriber)
                transcript = transcriber->transcribe(QDir(m_services.paths.attachmentDir(day)).filePath(*name));
            return transcript
                .then(this,
                      [this, transcriber, name = *name, messageId, day](QFuture<QString> done) {
                          QString text;
                          try {
                              // On an exception `text` keeps its empty value and the memo is still
                              // written; the audio file is already stored by now.
                              text = TextKit::trimWhitespaceAndNewlines(done.result());
                          } catch (...) {
                              qCCritical(Logger::feishu).noquote() << Logger::withPrivate(
                                  u"语音转录失败：%1", ZaveloError::describe(std::current_exception()));
                          }
                          if (!text.isEmpty())
                              qCInfo(Logger::feishu).noquote()
                                  << QStringLiteral("语音转录完成（%1 字）").arg(TextKit::graphemeCount(text));
                          // No engine, a failed transcription and a transcript of nothing but
                          // whitespace all end here as empty text. A transcript of "你好" gives the
                          // body "🎙️ 你好".
                          const QString body = text.isEmpty() ? defaultVoiceBody : QStringLiteral("🎙️ ") + text;
                          return writeMemo(body, name, messageId, day, false);
                      });
        })
        .unwrap();
}

// Last step for both kinds; `image` only chooses the wording of the log lines. True means that the
// memo was written.
bool FeishuMediaHandler::writeMemo(const QString &body, const QString &name, const QString &messageId,
                                   const QDate &day, bool image)
{
    const auto result = m_services.writer->writeMemoWithAttachments(body, {name}, messageId, day);
    if (!result.succeeded()) {
        qCCritical(Logger::feishu).noquote()
            << (image ? Logger::withPrivate(u"图片 memo 写失败：%1", result.failure)
                      : Logger::withPrivate(u"语音 memo 写失败：%1", result.failure));
        return false;
    }
    // Runs only after a successful write, so the memo is present and can be dereferenced. The
    // callback is optional.
    if (m_services.memoWritten)
        m_services.memoWritten(*result.memo, day);
    const QString written = image ? QStringLiteral("已记录图片 seq=%1") : QStringLiteral("已记录语音 seq=%1");
    qCInfo(Logger::feishu).noquote() << written.arg(result.memo->seqNumber);
    return true;
}
