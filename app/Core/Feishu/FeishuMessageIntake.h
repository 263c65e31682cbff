#pragma once

#include "Core/Feishu/FeishuFrame.h"
#include "Core/Feishu/FeishuMemoWriter.h"
#include "Core/Feishu/Records/FeishuConfig.h"

#include <QDateTime>
#include <QFuture>
#include <QStringList>
#include <functional>

class FeishuChatCommands;
class FeishuResponder;

// Takes one complete event: filters chat type, sender and seen message ids, answers the
// status command, offers texts to the chat commands, writes the rest as memos of their
// day and routes images and voice messages to the media handler. Decides when the frame
// is acknowledged and what enters the message log as received.
class FeishuMessageIntake {
public:
    enum class MediaKind { image, audio };
    // Finishes with whether the memo was written; runs on the bridge's thread.
    using MediaHandler = std::function<QFuture<bool>(MediaKind kind, const QString &resourceKey,
                                                     const QString &messageId, const QDate &day)>;
    struct Services {
        std::function<FeishuConfig()> config;
        FeishuMemoWriter *writer = nullptr;
        FeishuResponder *responder = nullptr;
        FeishuChatCommands *commands = nullptr;
        std::function<void(const FeishuFrame &)> acknowledge;
        MediaHandler media;
        std::function<QDateTime()> now;
    };
    static constexpr qsizetype maxRemembered = 200;

    explicit FeishuMessageIntake(Services services);

    void handleEventPayload(const QByteArray &payload, const FeishuFrame &frame);

private:
    // False when the id was seen before; records it otherwise.
    bool rememberMessageId(const QString &messageId);
    void handleMedia(MediaKind kind, const QString &key, const QString &messageId, const QDate &day,
                     const FeishuFrame &frame);

    Services m_services;
    QStringList m_processedMessageIDs; // oldest first
};
