/*
 * Passes an event through a fixed series of checks, and the first one that applies ends the
 * handling. Text paths start their answer without waiting for it and acknowledge the frame before
 * returning. Images and voice messages return earlier: a continuation on the responder's thread
 * acknowledges them once the memo is written. Repeats are caught twice, by the id list held in
 * memory here and by the writer's own duplicate checks.
 */
#include "Core/Feishu/FeishuMessageIntake.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Feishu/FeishuChatCommands.h"
#include "Core/Feishu/FeishuEventPayload.h"
#include "Core/Feishu/FeishuResponder.h"

FeishuMessageIntake::FeishuMessageIntake(Services services) : m_services(std::move(services)) {}

bool FeishuMessageIntake::rememberMessageId(const QString &messageId)
{
    // The list stays short enough for a linear search. When a 201st id arrives the oldest is
    // dropped, and that id would then count as new again.
    if (m_processedMessageIDs.contains(messageId))
        return false;
    m_processedMessageIDs.append(messageId);
    while (m_processedMessageIDs.size() > maxRemembered)
        m_processedMessageIDs.removeFirst();
    return true;
}

void FeishuMessageIntake::handleEventPayload(const QByteArray &payload, const FeishuFrame &frame)
{
    // Captures by reference, which holds because it is only called before this method returns. The
    // media path outlives the call and copies what it needs instead.
    const auto acknowledge = [&] { m_services.acknowledge(frame); };
    FeishuEventPayload event;
    try {
        event = FeishuEventPayload::decode(payload);
    } catch (...) {
        qCCritical(Logger::feishu).noquote()
            << Logger::withPrivate(u"事件解析失败：%1", ZaveloError::describe(std::current_exception()));
        // Acknowledged although nothing was handled, since the same bytes would fail to decode
        // again.
        acknowledge();
        return;
    }
    const FeishuEventPayload::Message message = event.event.message;
    const QString messageId = message.messageId.value_or(QString());
    // A missing chat type passes as a private chat; only a type that is present and differs from
    // "p2p" is dropped.
    if (message.chatType && *message.chatType != QStringLiteral("p2p")) {
        qCInfo(Logger::feishu).noquote() << Logger::withPrivate(u"忽略群聊消息 chat_type=%1 msg_id=%2",
                                                                *message.chatType, messageId);
        acknowledge();
        return;
    }
    // Asked for with each event and not kept, so the sender check follows whatever the service
    // returns at that moment.
    const FeishuConfig config = m_services.config();
    const std::optional<QString> sender = event.senderOpenId();
    // An absent sender compares unequal to any id, so once an allowed id is set, a message without
    // a sender is dropped too.
    if (!config.allowedOpenID.isEmpty() && sender != config.allowedOpenID) {
        // An open id names a person: only its absence is shown in the clear.
        qCCritical(Logger::feishu).noquote()
            << QStringLiteral("忽略非白名单发送者 open_id=%1")
                   .arg(sender ? Logger::privateValue(*sender) : QStringLiteral("nil"));
        acknowledge();
        return;
    }
    // Comes after the filters so that ignored messages take none of the remembered places. An
    // empty id skips the check; otherwise all messages without an id would count as repeats of the
    // first.
    if (!messageId.isEmpty() && !rememberMessageId(messageId)) {
        qCInfo(Logger::feishu).noquote() << Logger::withPrivate(u"跳过重复消息 %1", messageId);
        acknowledge();
        return;
    }
    const std::optional<QString> text = message.textBody();
    // An absent text equals neither command. The match is exact, and it comes before logIncoming,
    // so the message log gets the reply but not the command.
    if (text == QStringLiteral("/状态") || text == QStringLiteral("/zt")) {
        m_services.responder->replyMessage(messageId, QStringLiteral("Zavelo 已连接 ✓"));
        acknowledge();
        return;
    }
    // Read once, so that the reference time and the fallback are the same instant. The day follows
    // the event's creation time where there is one: a message created before midnight but handled
    // after it still belongs to the earlier day.
    const QDateTime now = m_services.now();
    const QDate day = event.eventCreateTime(now).value_or(now).date();
    if (text && !text->isEmpty()) {
        m_services.responder->logIncoming(*text);
        // Journal content goes only to the allowed sender; with none set, a read command
        // gets a refusal naming the asker's own id.
        const FeishuChatCommands::Reader reader{config.allowedOpenID.isEmpty(), sender.value_or(QString())};
        // Runs before the duplicate checks and the write: a command that was handled must not
        // become a memo, and the same command may be sent again on the same day. Without a command
        // handler the text goes straight on.
        if (m_services.commands && m_services.commands->handle(*text, messageId, reader)) {
            acknowledge();
            return;
        }
        // Either match is enough, so a text under a new id is still dropped when the writer
        // reports its body as a duplicate for that day.
        if (m_services.writer->isDuplicateMessageId(messageId, day) || m_services.writer->isDuplicateBody(*text, day)) {
            qCInfo(Logger::feishu).noquote() << Logger::withPrivate(u"跳过重复消息 msg_id=%1", messageId);
            acknowledge();
            return;
        }
        // The frame is acknowledged whether or not the write succeeded; the reaction tells the
        // user which it was.
        m_services.responder->confirmWrite(m_services.writer->writeMemo(*text, messageId, day), messageId, day);
        acknowledge();
        return;
    }
    const QString type = message.messageType.value_or(QString());
    const std::optional<QString> imageKey = message.imageKey();
    const std::optional<QString> audioKey = message.audioFileKey();
    // Type, resource key and message id must all be present. If one is missing, the message ends
    // at the crying reaction below.
    if (type == QStringLiteral("image") && imageKey && message.messageId) {
        handleMedia(MediaKind::image, *imageKey, messageId, day, frame);
        return;
    }
    if (type == QStringLiteral("audio") && audioKey && message.messageId) {
        handleMedia(MediaKind::audio, *audioKey, messageId, day, frame);
        return;
    }
    m_services.responder->reactCry(messageId);
    acknowledge();
}

void FeishuMessageIntake::handleMedia(MediaKind kind, const QString &key, const QString &messageId, const QDate &day,
                                      const FeishuFrame &frame)
{
    const bool image = kind == MediaKind::image;
    if (m_services.writer->isDuplicateMessageId(messageId, std::nullopt)) {
        qCInfo(Logger::feishu).noquote() << (image ? Logger::withPrivate(u"跳过重复图片 msg_id=%1", messageId)
                                                   : Logger::withPrivate(u"跳过重复语音 msg_id=%1", messageId));
        m_services.acknowledge(frame);
        return;
    }
    m_services.responder->logIncoming(image ? QStringLiteral("[图片]") : QStringLiteral("[语音]"));
    // Without a media handler, a finished future holding false takes the same path as a failed
    // write.
    QFuture<bool> handled = m_services.media ? m_services.media(kind, key, messageId, day) : QtFuture::makeReadyFuture(false);
    // Copies for the continuation, which therefore does not capture this object. The responder is
    // its context: the step runs on the responder's thread and is not run once the responder is
    // destroyed.
    FeishuResponder *responder = m_services.responder;
    const auto acknowledge = m_services.acknowledge;
    handled
        .then(responder,
              [responder, messageId, acknowledge, frame](QFuture<bool> done) {
                  // The step receives the future and not the bare value, so it also runs when the
                  // handler failed; result() then rethrows the failure, which counts as not
                  // written.
                  bool written = false;
                  try {
                      written = done.result();
                  } catch (...) {
                      written = false;
                  }
                  if (!written)
                      return responder->reactCry(messageId);
                  // The reaction's future finishes normally even if sending failed, so a written
                  // memo is acknowledged either way.
                  return responder->reactThumbsUp(messageId).then(responder, [acknowledge, frame] { acknowledge(frame); });
              })
        .unwrap();
}
