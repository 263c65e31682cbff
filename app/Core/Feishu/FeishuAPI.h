#pragma once

#include "Core/Network/HttpSession.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>
#include <optional>

// The Feishu Open Platform calls of the bot: the tenant token, the long-connection
// endpoint, the text reply, the reaction and the download of a message's resource. It
// keeps nothing between calls; credentials and the token come from the caller. Every call
// runs on the thread that owns the session, and its future settles there.
//
// Failures: FeishuError for what the platform answered, DecodingError for an answer that
// is not the expected JSON, TransportError or CancellationError as the session reports them.
class FeishuAPI {
public:
    struct Token {
        QString token;
        qint64 lifetimeSeconds = 0;
    };
    struct EndpointResult {
        // The WebSocket address exactly as sent.
        QString url;
        qint32 serviceID = 0;
        std::optional<double> pingIntervalSeconds;
    };
    enum class ResourceType { image, file };

    // The documented origin of the Open API.
    static QUrl productionRoot() { return QUrl(QStringLiteral("https://open.feishu.cn")); }
    // The platform's own limit for a message resource.
    static constexpr qint64 resourceSizeLimit = 100LL * 1024 * 1024;

    FeishuAPI(HttpSession &session, QUrl root);

    // Accepts any HTTP status whose body carries code 0 and a token (lifetime 7200 s when
    // the answer names none); another code fails with tokenFailed.
    QFuture<Token> fetchToken(const QString &appId, const QString &appSecret) const;
    // Only status 200 with code 0 and an address counts; the service id is the address's
    // "service_id" query value, 0 when it cannot be read.
    QFuture<EndpointResult> fetchEndpoint(const QString &appId, const QString &appSecret) const;
    // A status outside 2xx or a "code" other than 0 fails: a rejection is not a success.
    QFuture<void> replyToMessage(const QString &messageId, const QString &text, const QString &token) const;
    QFuture<void> addReaction(const QString &messageId, const QString &emoji, const QString &token) const;
    // The resource's bytes; a body past `sizeLimit` (announced or received) aborts the
    // download with resourceTooLarge.
    QFuture<QByteArray> downloadMessageResource(const QString &messageId, const QString &fileKey,
                                                const QString &token, ResourceType type,
                                                qint64 sizeLimit = resourceSizeLimit) const;

    // The first "service_id" query item of the address read as a decimal int32 ("+7", "-3").
    static std::optional<qint32> extractServiceID(const QString &url);

private:
    QUrl address(const QString &encodedPath) const;
    QFuture<void> sendCommand(const QString &encodedPath, const QByteArray &body, const QString &token) const;

    HttpSession &m_session;
    QUrl m_root;
};
