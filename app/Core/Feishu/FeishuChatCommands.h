#pragma once

#include "Core/Feishu/FeishuMemoQuery.h"
#include "Core/Storage/DiskPaths.h"

#include <QDateTime>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class FeishuMemoWriter;
class FeishuResponder;

// The texts that are commands rather than memos: the random old memory, date and tag
// queries and the daily sentence. Answers run as tasks on the responder's thread.
class FeishuChatCommands {
public:
    struct Services {
        DiskPaths paths;
        FeishuMemoWriter *writer = nullptr;
        FeishuResponder *responder = nullptr;
        std::function<QDateTime()> now;
        // A uniform draw from [0, bound).
        std::function<quint32(quint32 bound)> random;
    };
    // Who asks: with no allowed sender configured anyone may write, but journal content
    // is not read out to an unidentified asker.
    struct Reader {
        bool anySenderAllowed = false;
        QString openId;
    };
    static constexpr int lookBackDays = 30;
    static constexpr qsizetype quotedGraphemes = 200;

    explicit FeishuChatCommands(Services services);

    // True when the text was a command and its answer was sent, started or written.
    bool handle(const QString &text, const QString &messageId, const Reader &reader);

    QFuture<void> replyRandomMemory(const QString &messageId);
    QFuture<void> replyMemoQuery(const FeishuMemoQuery &query, const QString &messageId);

    static std::optional<QString> extractTodaySentence(const QString &text);
    static QString dayString(const QDate &day);
    static QString refusal(const QString &openId);

private:
    Services m_services;
};
