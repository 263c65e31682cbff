/*
 * Keeps one WebSocket to the chat platform alive and feeds its events to the message intake.
 * start() leads to connectToPlatform(), which asks the API for an address, and openWebSocket()
 * then wires the socket's signals to the handlers here. A failure drops the socket and schedules
 * another connectToPlatform() after a growing pause. Replies held over from an earlier state are
 * recognised by two counters: m_generation for connections and m_credentialsGeneration for tokens.
 * m_socket being null means there is no connection to write to, and signals from other sockets are
 * ignored.
 */
#include "Core/Feishu/FeishuBridge.h"

#include "Core/Extensions/Logger.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/Feishu/FeishuChatCommands.h"
#include "Core/Feishu/FeishuLogStore.h"
#include "Core/Feishu/FeishuMemoWriter.h"
#include "Core/Feishu/FeishuMediaHandler.h"
#include "Core/Feishu/FeishuMessageIntake.h"
#include "Core/Feishu/FeishuVoiceConverter.h"
#include "Voice/VoiceTranscriber.h"
#include "Core/Feishu/FeishuResponder.h"
#include "Core/Network/HttpSession.h"

#include <QRandomGenerator>
#include <QWebSocket>

namespace {

TimerKit::Scheduler FeishuBridgeScheduler(TimerKit::Scheduler given)
{
    return given ? std::move(given) : TimerKit::callingThreadScheduler();
}

// A header read as a decimal integer, `fallback` when absent or not a whole number.
qint64 FeishuBridgeHeaderNumber(const FeishuFrame &frame, const QString &key, qint64 fallback)
{
    const auto value = frame.headerValue(key);
    if (!value)
        return fallback;
    return TextKit::decimalInteger(*value).value_or(fallback);
}

} // namespace

FeishuBridge::FeishuBridge(FeishuConfig config, DiskPaths paths, Environment environment, QObject *parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_paths(std::move(paths)),
      m_environment(std::move(environment)),
      m_session(new HttpSession(this)),
      m_fragments(FeishuBridgeScheduler(m_environment.scheduler))
{
    // m_fragments received its own scheduler in the initialiser list; this fills the default in
    // for the ping and reconnect timers.
    m_environment.scheduler = FeishuBridgeScheduler(m_environment.scheduler);
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTime(); };
    if (!m_environment.random)
        m_environment.random = [](quint32 bound) { return QRandomGenerator::system()->bounded(bound); };
    m_api = std::make_unique<FeishuAPI>(*m_session, m_environment.apiRoot);
    // The order of construction matters from here on: the helpers receive plain pointers to one
    // another, so the API comes before the responder, the writer before the commands, and the
    // intake, which uses them all, last.
    m_responder = new FeishuResponder(
        FeishuResponder::Services{m_api.get(), &FeishuLogStore::shared(m_paths), [this] { return ensureToken(); },
                                  m_environment.now, m_environment.memoWritten},
        this);
    m_writer = std::make_unique<FeishuMemoWriter>(m_paths, m_environment.now);
    m_commands = std::make_unique<FeishuChatCommands>(
        FeishuChatCommands::Services{m_paths, m_writer.get(), m_responder, m_environment.now, m_environment.random});
    if (!m_environment.convertToM4A)
        m_environment.convertToM4A = [](const QByteArray &bytes) { return FeishuVoiceConverter().convertToM4A(bytes); };
    m_media = new FeishuMediaHandler(
        FeishuMediaHandler::Services{m_paths, m_api.get(), m_writer.get(), [this] { return ensureToken(); },
                                     m_environment.memoWritten, m_environment.convertToM4A,
                                     m_environment.makeTranscriber},
        this);
    // The configuration is handed over as a function, so the intake sees what updateConfig()
    // stored last and need not be rebuilt.
    m_intake = std::make_unique<FeishuMessageIntake>(FeishuMessageIntake::Services{
        [this] { return m_config; }, m_writer.get(), m_responder, m_commands.get(),
        [this](const FeishuFrame &frame) { sendAck(frame); },
        [this](FeishuMessageIntake::MediaKind kind, const QString &key, const QString &messageId, const QDate &day) {
            return m_media->handle(kind, key, messageId, day);
        },
        m_environment.now});
}

FeishuBridge::~FeishuBridge()
{
    // Unlike stop(), this does not touch the status, so the observer is not called from a bridge
    // that is being destroyed.
    cancelTimers();
    dropSocket(false);
}

void FeishuBridge::setStatusObserver(StatusObserver observer)
{
    m_statusObserver = std::move(observer);
    if (m_statusObserver)
        m_statusObserver(m_status);
}

// Equal statuses are not filtered out: an observer can be told the same state twice in a row, for
// example by two calls of stop().
void FeishuBridge::updateStatus(const FeishuConnectionStatus &status)
{
    m_status = status;
    if (m_statusObserver)
        m_statusObserver(m_status);
}

void FeishuBridge::updateConfig(const FeishuConfig &config)
{
    // An unchanged configuration must not cost a working connection, since any real change below
    // restarts it.
    if (config == m_config)
        return;
    // Read before m_config is overwritten: the old state decides whether there is something to
    // stop, the new one whether to start again. If both are inactive, the new values are only
    // stored.
    const bool wasActive = m_config.isActive();
    if (config.appId != m_config.appId || config.appSecret != m_config.appSecret) {
        // A token belongs to the credentials it was fetched with.
        m_cachedToken.clear();
        m_tokenExpireAt = QDateTime();
        ++m_credentialsGeneration;
    }
    m_config = config;
    if (!wasActive && !m_config.isActive())
        return;
    stop();
    if (m_config.isActive())
        start();
}

void FeishuBridge::start()
{
    if (!m_config.enabled)
        return;
    // Being switched off is a silent no-op, but being switched on without credentials is reported
    // as an error the user can act on.
    if (!m_config.isConfigured()) {
        updateStatus(FeishuConnectionStatus::error(QStringLiteral("未配置 App ID / Secret")));
        return;
    }
    // Already connected, or a connection (or a reconnect) is on its way.
    if (m_socket || m_status.kind == FeishuConnectionStatus::Kind::connecting)
        return;
    connectToPlatform();
}

void FeishuBridge::stop()
{
    // An endpoint request cannot be recalled, so its continuation compares this number and drops
    // the late answer. Without the increment, a reply arriving after stop() would still open a
    // socket.
    ++m_generation;
    cancelTimers();
    dropSocket(true);
    m_reconnectAttempt = 0;
    updateStatus(FeishuConnectionStatus::disconnected());
}

void FeishuBridge::cancelTimers()
{
    // The member is emptied before the action runs, so a cancel action is used at most once and a
    // set member means that a timer is pending.
    if (m_cancelPing)
        std::exchange(m_cancelPing, nullptr)();
    if (m_cancelReconnect)
        std::exchange(m_cancelReconnect, nullptr)();
}

void FeishuBridge::dropSocket(bool closeGoingAway)
{
    // m_socket is cleared and the signals are cut before closing. Otherwise the socket's own
    // disconnected signal would reach onSocketFailed() and a deliberate stop would start a
    // reconnect.
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        return;
    socket->disconnect(this);
    if (closeGoingAway)
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    else
        socket->abort();
    // The call may come from inside one of this socket's signals, as in onSocketFailed(), so the
    // object must outlive the current handler.
    socket->deleteLater();
}

QFuture<std::pair<bool, QString>> FeishuBridge::testConnection()
{
    // The continuation takes the future rather than its value, because only then does it also run
    // after a failure. waitForFinished() rethrows the stored exception, which becomes the text of
    // a false result, so callers need no error handling of their own.
    return m_api->fetchEndpoint(m_config.appId, m_config.appSecret)
        .then(this, [](QFuture<FeishuAPI::EndpointResult> done) {
            try {
                done.waitForFinished();
                return std::pair<bool, QString>(true, QStringLiteral("凭据有效 ✓"));
            } catch (...) {
                return std::pair<bool, QString>(false, ZaveloError::describe(std::current_exception()));
            }
        });
}

void FeishuBridge::connectToPlatform()
{
    updateStatus(FeishuConnectionStatus::connecting());
    const quint64 generation = m_generation;
    m_api->fetchEndpoint(m_config.appId, m_config.appSecret)
        .then(this, [this, generation](QFuture<FeishuAPI::EndpointResult> done) {
            // This must precede any use of the result: after a stop() neither the status nor the
            // reconnect timer may be touched by the old request.
            if (generation != m_generation)
                return;
            FeishuAPI::EndpointResult endpoint;
            try {
                endpoint = done.result();
            } catch (...) {
                updateStatus(FeishuConnectionStatus::error(QStringLiteral("连接失败：")
                                                           + ZaveloError::describe(std::current_exception())));
                scheduleReconnect();
                return;
            }
            const QUrl url(endpoint.url, QUrl::StrictMode);
            // Unlike a failed request, an unusable address is not retried by timer; the error
            // status stays until start() or a changed configuration begins a new attempt.
            if (!url.isValid() || url.scheme().isEmpty()) {
                updateStatus(FeishuConnectionStatus::error(QStringLiteral("endpoint 返回无效 URL")));
                return;
            }
            // Stored before the socket opens, since the pings sent on it carry this number. A
            // missing or out-of-range ping interval leaves the previous one in force, at first 30
            // seconds.
            m_serviceID = endpoint.serviceID;
            // The platform's value is taken only when it is a sensible pause.
            if (endpoint.pingIntervalSeconds && *endpoint.pingIntervalSeconds >= 1 && *endpoint.pingIntervalSeconds <= 3600)
                m_pingIntervalSeconds = *endpoint.pingIntervalSeconds;
            openWebSocket(url);
        });
}

void FeishuBridge::openWebSocket(const QUrl &url)
{
    // At most one socket is current. The lambdas below capture the socket they were made for and
    // compare it with m_socket, so a leftover signal cannot act on its successor.
    dropSocket(false);
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] { onSocketConnected(socket); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray &data) {
        if (socket == m_socket)
            handleIncomingData(data);
    });
    // Text messages take the same path as binary ones, as UTF-8 bytes, and are dropped there if
    // they do not decode as a frame.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        if (socket == m_socket)
            handleIncomingData(text.toUtf8());
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](QAbstractSocket::SocketError) { onSocketFailed(socket, socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        onSocketFailed(socket, QStringLiteral("连接已断开 (%1)").arg(int(socket->closeCode())));
    });
    socket->open(url);
}

void FeishuBridge::onSocketConnected(QWebSocket *socket)
{
    if (socket != m_socket)
        return;
    // Only a finished handshake counts as connected, so a refused upgrade keeps backing off.
    updateStatus(FeishuConnectionStatus::connected());
    // The next loss of connection starts again with the shortest pause and the full number of
    // attempts.
    m_reconnectAttempt = 0;
    qCInfo(Logger::feishu) << "WebSocket 已连接，开始收消息";
    schedulePing();
}

void FeishuBridge::onSocketFailed(QWebSocket *socket, const QString &reason)
{
    // A socket reports one failure through several signals; the first one counts.
    if (socket != m_socket)
        return;
    qCCritical(Logger::feishu).noquote() << Logger::withPrivate(u"收消息出错：%1", reason);
    handleDisconnect();
}

void FeishuBridge::handleDisconnect()
{
    if (m_cancelPing)
        std::exchange(m_cancelPing, nullptr)();
    dropSocket(false);
    // The connecting status also makes start() a no-op while the reconnect timer is waiting. It
    // comes before scheduleReconnect(), which may replace it with the final error.
    updateStatus(FeishuConnectionStatus::connecting());
    scheduleReconnect();
}

void FeishuBridge::scheduleReconnect()
{
    if (m_cancelReconnect)
        std::exchange(m_cancelReconnect, nullptr)();
    if (m_reconnectAttempt >= maxReconnectAttempts) {
        qCCritical(Logger::feishu).noquote()
            << QStringLiteral("连续 %1 次重连失败，停止重连").arg(maxReconnectAttempts);
        updateStatus(FeishuConnectionStatus::error(QStringLiteral("连接失败，已停止重试。请重启 Zavelo。")));
        return;
    }
    // The pause doubles from 3 seconds up to the cap: 3, 6, 12, 24, 48, then 60 instead of 96.
    // After these six attempts the check above gives up. The attempt limit also keeps the shift
    // small.
    const int delay = std::min(3 << m_reconnectAttempt, maxReconnectDelaySeconds);
    ++m_reconnectAttempt;
    qCInfo(Logger::feishu).noquote()
        << QStringLiteral("%1秒后重连（第%2次，上限%3次）").arg(delay).arg(m_reconnectAttempt).arg(maxReconnectAttempts);
    m_cancelReconnect = m_environment.scheduler(this, std::chrono::seconds(delay), [this] {
        m_cancelReconnect = nullptr;
        if (m_config.isActive())
            connectToPlatform();
    });
}

void FeishuBridge::schedulePing()
{
    const auto interval = std::chrono::milliseconds(qint64(m_pingIntervalSeconds * 1000));
    // One-shot timer that arms its successor after each ping, so an interval received with a later
    // endpoint is picked up without extra work. The chain ends when the socket is gone or the
    // timer is cancelled.
    m_cancelPing = m_environment.scheduler(this, interval, [this] {
        // The timer has fired, so its cancel action is spent; connectToPlatform() may end in
        // scheduleReconnect(), which sets a new one.
        m_cancelPing = nullptr;
        if (!m_socket)
            return;
        sendOnSocket(FeishuFrame::ping(m_serviceID).encode());
        schedulePing();
    });
}

void FeishuBridge::sendOnSocket(const QByteArray &bytes)
{
    // With no connection the bytes are dropped, not queued. An acknowledgement goes out on the
    // socket current at that moment, which after a reconnect is not the one the event came in on.
    if (m_socket)
        m_socket->sendBinaryMessage(bytes);
}

void FeishuBridge::sendAck(const FeishuFrame &event)
{
    sendOnSocket(FeishuFrame::acknowledgement(event).encode());
}

void FeishuBridge::handleIncomingData(const QByteArray &data)
{
    const std::optional<FeishuFrame> frame = FeishuFrame::decode(data);
    if (!frame) {
        qCCritical(Logger::feishu) << "Frame 解码失败，丢弃";
        return;
    }
    // Only event frames go further. A frame without a type header compares unequal to "event" and
    // is ignored as well.
    if (frame->method == 0 || frame->headerValue(QStringLiteral("type")) != QStringLiteral("event"))
        return;
    // Called from the socket's signal: whatever a message's handling throws must end here,
    // or it would end the process. The message is acknowledged so that it is not sent
    // again, and the connection stays.
    try {
        // A frame without a usable sum header counts as a whole message. With sum 3, the parts go
        // to m_fragments under their message_id, and the intake is called only when add() returns
        // the joined payload, together with the frame that completed it.
        const qint64 sum = FeishuBridgeHeaderNumber(*frame, QStringLiteral("sum"), 1);
        if (sum <= 1) {
            m_intake->handleEventPayload(frame->payload, *frame);
            return;
        }
        const qint64 seq = FeishuBridgeHeaderNumber(*frame, QStringLiteral("seq"), 0);
        const QString messageId = frame->headerValue(QStringLiteral("message_id")).value_or(QString());
        if (const auto joined = m_fragments.add(messageId, sum, seq, frame->payload))
            m_intake->handleEventPayload(*joined, *frame);
    } catch (...) {
        qCCritical(Logger::feishu).noquote()
            << Logger::withPrivate(u"处理消息出错：%1", ZaveloError::describe(std::current_exception()));
        sendAck(*frame);
    }
}

QFuture<QString> FeishuBridge::ensureToken()
{
    const QDateTime now = m_environment.now();
    // A token with a lifetime of 7200 seconds is reused for just under 6900, which leaves requests
    // started with it the 300 second margin. One that lives 300 seconds or less is fetched anew on
    // every call.
    if (!m_cachedToken.isEmpty() && m_tokenExpireAt.isValid() && m_tokenExpireAt > now.addSecs(tokenMarginSeconds))
        return QtFuture::makeReadyFuture(m_cachedToken);
    const quint64 credentials = m_credentialsGeneration;
    return m_api->fetchToken(m_config.appId, m_config.appSecret)
        .then(this, [this, credentials](const FeishuAPI::Token &token) {
            // If the credentials changed during the request, the caller still receives its token
            // but the cache is left alone. A failed fetch skips this continuation and reaches the
            // caller through the returned future.
            if (credentials == m_credentialsGeneration) {
                m_cachedToken = token.token;
                m_tokenExpireAt = m_environment.now().addSecs(token.lifetimeSeconds);
            }
            return token.token;
        });
}
