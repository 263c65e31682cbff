/*
 * Sends replies and reactions along one path: enter the text in the message log, ask for a token,
 * call the API, and turn a failure into a log line. The log entry comes first, so it stays even
 * when the send fails. Callers may drop the returned future or chain on it, since it finishes
 * normally in both cases.
 */
#include "Core/Feishu/FeishuResponder.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Feishu/FeishuLogStore.h"

namespace {

// Ends a send: the failure, if any, becomes a log line under `prefix`.
QFuture<void> FeishuResponderSettle(QFuture<void> sent, QObject *context, QString prefix)
{
    // Taking the future itself makes this step run after a failure too. It has already finished,
    // so the wait does not block; it only rethrows a stored exception. Catching that lets the
    // caller's next step run.
    return sent.then(context, [prefix](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            qCCritical(Logger::feishu).noquote() << prefix + ZaveloError::describe(std::current_exception());
        }
    });
}

} // namespace

FeishuResponder::FeishuResponder(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
}

void FeishuResponder::log(bool incoming, const QString &text)
{
    using Direction = FeishuLogEntry::Direction;
    // Appended before the change is announced, so that a listener reading the store finds the new
    // entry.
    m_services.logStore->append(
        FeishuLogEntry::make(incoming ? Direction::incoming : Direction::outgoing, m_services.now(), text));
    FeishuLogStore::notifyChange();
}

void FeishuResponder::logIncoming(const QString &text) { log(true, text); }

void FeishuResponder::logOutgoing(const QString &text) { log(false, text); }

QFuture<void> FeishuResponder::replyMessage(const QString &messageId, const QString &text)
{
    // Without an id there is nothing to answer: no log entry, no token request, just a finished
    // future.
    if (messageId.isEmpty())
        return QtFuture::makeReadyFuture();
    logOutgoing(text);
    FeishuAPI *api = m_services.api;
    // Id and text are copied because the caller's references may be gone when the token arrives.
    // unwrap() flattens the nested future, so a failed token request and a failed API call reach
    // the same handler.
    QFuture<void> sent = m_services.token().then(this, [api, messageId, text](const QString &token) {
        return api->replyToMessage(messageId, text, token);
    }).unwrap();
    return FeishuResponderSettle(sent, this, QStringLiteral("回复失败："));
}

QFuture<void> FeishuResponder::react(const QString &messageId, const QString &emoji, const QString &logText)
{
    if (messageId.isEmpty())
        return QtFuture::makeReadyFuture();
    // The log gets readable wording, the API the emoji's key.
    logOutgoing(logText);
    FeishuAPI *api = m_services.api;
    QFuture<void> sent = m_services.token().then(this, [api, messageId, emoji](const QString &token) {
        return api->addReaction(messageId, emoji, token);
    }).unwrap();
    return FeishuResponderSettle(sent, this, QStringLiteral("表情标记失败："));
}

QFuture<void> FeishuResponder::reactThumbsUp(const QString &messageId)
{
    return react(messageId, thumbsUp, QStringLiteral("👍 已记录"));
}

QFuture<void> FeishuResponder::reactCry(const QString &messageId)
{
    return react(messageId, cry, QStringLiteral("😢 记录失败"));
}

void FeishuResponder::confirmWrite(const FeishuMemoWriter::WriteResult &result, const QString &messageId,
                                   const QDate &day)
{
    // The memo is dereferenced only past this check.
    if (!result.succeeded()) {
        qCCritical(Logger::feishu).noquote() << Logger::withPrivate(u"写 memo 失败：%1", result.failure);
        reactCry(messageId);
        return;
    }
    // The hand-over is optional and is called before the reaction starts, so it does not depend on
    // the network.
    if (m_services.memoWritten)
        m_services.memoWritten(*result.memo, day);
    qCInfo(Logger::feishu).noquote() << QStringLiteral("已记录 seq=%1").arg(result.memo->seqNumber);
    reactThumbsUp(messageId);
}
