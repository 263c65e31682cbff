/*
 * Builds the platform's HTTP requests and turns the answers into values or typed errors. Each call
 * puts its path under the root, hands the request to the shared session and attaches a
 * continuation that judges the answer; whatever the continuation throws is carried by the returned
 * future. The reply and the reaction share one sender, while the token, endpoint and download
 * calls each apply their own rules to status and body. Message and file identifiers are encoded
 * first, and one that cannot be a path segment fails before a request is made.
 */
#include "Core/Feishu/FeishuAPI.h"

#include "Core/Feishu/FeishuError.h"
#include "Core/Feishu/FeishuJson.h"
#include "Core/Network/ResponseTooLargeError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QUrlQuery>

namespace {

const QByteArray FeishuAPIJsonType = QByteArrayLiteral("application/json");
const QByteArray FeishuAPIJsonUtf8Type = QByteArrayLiteral("application/json; charset=utf-8");

QByteArray FeishuAPICompact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One id or key as a single path segment: "/", "?" and "#" are encoded, so no value can
// climb out of its place in the path or start a query. "", "." and ".." have no encoded
// form that survives (URLs decode "%2E" and drop dot segments), so they are refused.
std::optional<QString> FeishuAPISegment(const QString &value)
{
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        return std::nullopt;
    // Percent-encoding yields only ASCII, so Latin-1 loses nothing: "a/b" becomes "a%2Fb", and
    // other scripts become their encoded UTF-8 bytes.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Gives back a future that has already finished with the error, so a caller handles a refused
// identifier in the same place as a failed request and needs no try block around the call itself.
template <typename T>
QFuture<T> FeishuAPIFailed(const FeishuError &error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

QByteArray FeishuAPIBearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

// "+7" and "-3" read; anything but an optional sign and ASCII digits does not.
std::optional<qint32> FeishuAPIParseInt32(const QString &text)
{
    // An empty text and a lone sign both end at start and are refused, as there is no digit to
    // read.
    qsizetype start = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (text.size() == start)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // The digits are checked already, so toInt can fail only on range: "2147483647" is read,
    // "2147483648" gives nullopt. A minus stays in the text for toInt to apply.
    const int value = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

FeishuAPI::FeishuAPI(HttpSession &session, QUrl root) : m_session(session), m_root(std::move(root)) {}

// Puts a path below the root's own path. The encoded path must begin with "/", so a slash at the
// end of the root is dropped first: a root path "/base/" and "/x" give "/base/x", not "/base//x".
QUrl FeishuAPI::address(const QString &encodedPath) const
{
    QUrl url = m_root;
    QString base = m_root.path(QUrl::FullyEncoded);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Already encoded: the default mode would encode every "%" a second time.
    url.setPath(base + encodedPath, QUrl::StrictMode);
    return url;
}

QFuture<FeishuAPI::Token> FeishuAPI::fetchToken(const QString &appId, const QString &appSecret) const
{
    const QJsonObject body{{QStringLiteral("app_id"), appId}, {QStringLiteral("app_secret"), appSecret}};
    HttpSession::Request request{address(QStringLiteral("/open-apis/auth/v3/tenant_access_token/internal")),
                                 {{"Content-Type", FeishuAPIJsonType}},
                                 FeishuAPICompact(body)};
    // The HTTP status is not looked at here; the body alone decides. The continuation captures
    // nothing, so it does not depend on this object still existing when the answer arrives.
    return m_session.post(request).then(QtFuture::Launch::Sync, [](const HttpSession::Response &response) {
        const QJsonObject answer = FeishuJson::object(response.body);
        const qint64 code = FeishuJson::requiredInteger(answer, QStringLiteral("code"), QString());
        const auto token = FeishuJson::optionalText(answer, QStringLiteral("tenant_access_token"), QString());
        const auto expire = FeishuJson::optionalInteger(answer, QStringLiteral("expire"), QString());
        // Both conditions are needed: an answer with code 0 but no token also fails, and the error
        // then carries the code 0.
        if (code != 0 || !token)
            throw FeishuError::tokenFailed(code);
        return Token{*token, expire.value_or(7200)};
    });
}

QFuture<FeishuAPI::EndpointResult> FeishuAPI::fetchEndpoint(const QString &appId, const QString &appSecret) const
{
    const QJsonObject body{{QStringLiteral("AppID"), appId}, {QStringLiteral("AppSecret"), appSecret}};
    HttpSession::Request request{address(QStringLiteral("/callback/ws/endpoint")),
                                 {{"Content-Type", FeishuAPIJsonType}},
                                 FeishuAPICompact(body)};
    return m_session.post(request).then(QtFuture::Launch::Sync, [](const HttpSession::Response &response) {
        // Status 0 is no HTTP status, so it is reported as an invalid response before the
        // comparison with 200 could turn it into an HTTP error.
        if (response.status == 0)
            throw FeishuError::invalidResponse();
        if (response.status != 200)
            throw FeishuError::httpError(response.status);
        const QJsonObject answer = FeishuJson::object(response.body);
        const qint64 code = FeishuJson::requiredInteger(answer, QStringLiteral("code"), QString());
        const auto message = FeishuJson::optionalText(answer, QStringLiteral("msg"), QString());
        const auto data = FeishuJson::optionalObject(answer, QStringLiteral("data"), QString());
        std::optional<QString> url;
        std::optional<qint64> pingInterval;
        // The address and the ping interval sit at different depths, and each level may be absent.
        // A missing "ClientConfig" costs only the interval; a missing "data" leaves url empty,
        // which fails below.
        if (data) {
            url = FeishuJson::optionalText(*data, QStringLiteral("URL"), QStringLiteral("data"));
            if (const auto config = FeishuJson::optionalObject(*data, QStringLiteral("ClientConfig"), QStringLiteral("data")))
                pingInterval = FeishuJson::optionalInteger(*config, QStringLiteral("PingInterval"),
                                                           QStringLiteral("data.ClientConfig"));
        }
        if (code != 0 || !url)
            throw FeishuError::apiError(code, message.value_or(QStringLiteral("unknown")));
        // An address without a readable service id is still usable: the id becomes 0 and the call
        // succeeds. The interval stays unset unless the answer named one, so the caller can tell a
        // missing value from a number.
        EndpointResult result{*url, extractServiceID(*url).value_or(0), std::nullopt};
        if (pingInterval)
            result.pingIntervalSeconds = static_cast<double>(*pingInterval);
        return result;
    });
}

QFuture<void> FeishuAPI::replyToMessage(const QString &messageId, const QString &text, const QString &token) const
{
    // The "content" field is itself JSON written as a string, so the text is serialized twice:
    // "hi" becomes {"text":"hi"} here, and its quotes are escaped when the outer body is written.
    const QByteArray content = FeishuAPICompact(QJsonObject{{QStringLiteral("text"), text}});
    const QJsonObject body{{QStringLiteral("msg_type"), QStringLiteral("text")},
                           {QStringLiteral("content"), QString::fromUtf8(content)}};
    // The id is checked before sendCommand, so a refused one causes no traffic.
    const auto segment = FeishuAPISegment(messageId);
    if (!segment)
        return FeishuAPIFailed<void>(FeishuError::invalidIdentifier());
    return sendCommand(QStringLiteral("/open-apis/im/v1/messages/%1/reply").arg(*segment), FeishuAPICompact(body), token);
}

QFuture<void> FeishuAPI::addReaction(const QString &messageId, const QString &emoji, const QString &token) const
{
    const QJsonObject body{
        {QStringLiteral("reaction_type"), QJsonObject{{QStringLiteral("emoji_type"), emoji}}}};
    const auto segment = FeishuAPISegment(messageId);
    if (!segment)
        return FeishuAPIFailed<void>(FeishuError::invalidIdentifier());
    return sendCommand(QStringLiteral("/open-apis/im/v1/messages/%1/reactions").arg(*segment), FeishuAPICompact(body),
                       token);
}

// Posts one command with the bearer token and succeeds only when both the HTTP status and the
// body's code say so. The path must come with its variable parts encoded, because address() takes
// it as it stands.
QFuture<void> FeishuAPI::sendCommand(const QString &encodedPath, const QByteArray &body, const QString &token) const
{
    HttpSession::Request request{address(encodedPath),
                                 {{"Content-Type", FeishuAPIJsonUtf8Type}, {"Authorization", FeishuAPIBearer(token)}},
                                 body};
    return m_session.post(request).then(QtFuture::Launch::Sync, [](const HttpSession::Response &response) {
        if (response.status == 0)
            throw FeishuError::invalidResponse();
        if (response.status < 200 || response.status > 299)
            throw FeishuError::httpError(response.status);
        QJsonObject answer;
        qint64 code = 0;
        // A 2xx answer that is not the expected JSON becomes invalidResponse, so callers of the
        // commands see one error type for it. The token and endpoint calls let DecodingError
        // through instead.
        try {
            answer = FeishuJson::object(response.body);
            code = FeishuJson::requiredInteger(answer, QStringLiteral("code"), QString());
        } catch (const DecodingError &) {
            throw FeishuError::invalidResponse();
        }
        if (code != 0) {
            // The message is read leniently: one that is missing or not a text becomes "unknown"
            // and does not hide the platform's error code.
            const auto message = answer.value(QStringLiteral("msg"));
            throw FeishuError::apiError(code, message.isString() ? message.toString() : QStringLiteral("unknown"));
        }
    });
}

QFuture<QByteArray> FeishuAPI::downloadMessageResource(const QString &messageId, const QString &fileKey,
                                                       const QString &token, ResourceType type,
                                                       qint64 sizeLimit) const
{
    const auto messageSegment = FeishuAPISegment(messageId);
    const auto keySegment = FeishuAPISegment(fileKey);
    if (!messageSegment || !keySegment)
        return FeishuAPIFailed<QByteArray>(FeishuError::invalidIdentifier());
    // Both segments go into a single arg() call on purpose. With two chained calls, an encoded
    // "%2F" in the message id would be taken for the placeholder %2 and be overwritten by the file
    // key.
    QUrl url = address(QStringLiteral("/open-apis/im/v1/messages/%1/resources/%2").arg(*messageSegment, *keySegment));
    url.setQuery(QStringLiteral("type=%1").arg(type == ResourceType::image ? QStringLiteral("image") : QStringLiteral("file")));
    // The limit travels with the request, so the session enforces it while receiving instead of
    // this code measuring a finished body.
    HttpSession::Request request{url, {{"Authorization", FeishuAPIBearer(token)}}, {}, sizeLimit};
    // Errors thrown in the first continuation skip to the end of the chain. The handler there
    // matches only the session's size error and rethrows it as resourceTooLarge; other failures
    // reach the caller unchanged.
    return m_session.get(request)
        .then(QtFuture::Launch::Sync,
              [](const HttpSession::Response &response) {
                  // Only 200 counts, so a partial or empty success such as 206 or 204 is refused
                  // too. Status 0 is reported as -1.
                  if (response.status != 200)
                      throw FeishuError::httpError(response.status == 0 ? -1 : response.status);
                  return response.body;
              })
        .onFailed([](const ResponseTooLargeError &) -> QByteArray { throw FeishuError::resourceTooLarge(); });
}

std::optional<qint32> FeishuAPI::extractServiceID(const QString &url)
{
    // Strict parsing refuses a malformed address instead of repairing it, so no id is read from a
    // guessed form.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.hasQuery())
        return std::nullopt;
    for (const auto &[name, value] : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
        // The first match decides even when it cannot be read: "service_id=x&service_id=5" gives
        // nullopt, not 5. QUrlQuery does not turn "+" into a space, so "+7" arrives with its sign
        // and gives 7.
        if (name == QLatin1String("service_id"))
            return FeishuAPIParseInt32(value);
    }
    return std::nullopt;
}
