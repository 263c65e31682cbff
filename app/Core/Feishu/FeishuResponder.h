#pragma once

#include "Core/Feishu/FeishuAPI.h"
#include "Core/Feishu/FeishuMemoWriter.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <functional>

class FeishuLogStore;

// The bridge's answers in the chat: a text reply or a reaction, each entered in the message
// log as sent before it goes out and tried once; a failure is only a log line. Also the
// confirmation of a memo write (a reaction alone) and the hand-over of a written memo.
// Lives on the bridge's thread; every future settles there.
class FeishuResponder : public QObject {
    Q_OBJECT
public:
    struct Services {
        FeishuAPI *api = nullptr;
        FeishuLogStore *logStore = nullptr;
        std::function<QFuture<QString>()> token;
        std::function<QDateTime()> now;
        // Called after a memo was written from a message (the views refresh from it).
        std::function<void(const Memo &, const QDate &day)> memoWritten;
    };
    static inline const QString thumbsUp = QStringLiteral("THUMBSUP");
    static inline const QString cry = QStringLiteral("CRY");

    FeishuResponder(Services services, QObject *parent);

    void logIncoming(const QString &text);
    void logOutgoing(const QString &text);
    // Finish once the answer was sent or has failed; they never fail.
    QFuture<void> replyMessage(const QString &messageId, const QString &text);
    QFuture<void> reactThumbsUp(const QString &messageId);
    QFuture<void> reactCry(const QString &messageId);
    // Success: the hand-over, then a thumbs-up; failure: a crying reaction.
    void confirmWrite(const FeishuMemoWriter::WriteResult &result, const QString &messageId, const QDate &day);

private:
    QFuture<void> react(const QString &messageId, const QString &emoji, const QString &logText);
    void log(bool incoming, const QString &text);

    Services m_services;
};
