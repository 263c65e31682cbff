#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Feishu/FeishuAPI.h"
#include "Core/Feishu/FeishuConnectionStatus.h"
#include "Core/Feishu/FeishuFrame.h"
#include "Core/Feishu/FeishuFragmentAssembler.h"
#include "Core/Feishu/FeishuMessageIntake.h"
#include "Core/Feishu/Records/FeishuConfig.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class FeishuChatCommands;
class FeishuMemoWriter;
class FeishuResponder;
class HttpSession;
class QWebSocket;
class VoiceTranscriber;
class FeishuMediaHandler;

// The bot's long connection: endpoint, WebSocket, pings, fragments, acknowledgements,
// back-off reconnects and the tenant token. Every operation runs on the thread that owns
// the bridge, one at a time; waits are signals and futures, so other events run meanwhile.
// Complete events go to the message intake.
class FeishuBridge : public QObject {
    Q_OBJECT
public:
    using StatusObserver = std::function<void(const FeishuConnectionStatus &)>;

    struct Environment {
        QUrl apiRoot = FeishuAPI::productionRoot();
        // Back-off, pings and fragment expiry; none: timers on the owning thread.
        TimerKit::Scheduler scheduler;
        std::function<QDateTime()> now;
        // A uniform draw from [0, bound); none: the system's random source.
        std::function<quint32(quint32 bound)> random;
        // Called on the bridge's thread after a memo of `day` was written from a message.
        std::function<void(const Memo &, const QDate &day)> memoWritten;
        // Voice messages: blocking conversion (none: FeishuVoiceConverter) and a new
        // transcriber per message (none: the memo gets the default voice body).
        std::function<std::optional<QByteArray>(const QByteArray &)> convertToM4A;
        std::function<std::unique_ptr<VoiceTranscriber>()> makeTranscriber;
    };

    static constexpr int maxReconnectAttempts = 6;
    static constexpr int maxReconnectDelaySeconds = 60;
    // A larger message closes the socket (1009) and the bridge reconnects.
    static constexpr qint64 maxMessageBytes = 16LL * 1024 * 1024;
    // The token is refetched this long before it expires.
    static constexpr qint64 tokenMarginSeconds = 300;

    FeishuBridge(FeishuConfig config, DiskPaths paths, Environment environment, QObject *parent = nullptr);
    ~FeishuBridge() override;

    // Replaces the observer and calls it at once with the current status.
    void setStatusObserver(StatusObserver observer);
    void updateConfig(const FeishuConfig &config);
    void start();
    void stop();
    // Asks for an endpoint with the current credentials; changes nothing.
    QFuture<std::pair<bool, QString>> testConnection();

    FeishuConnectionStatus status() const { return m_status; }
    const FeishuConfig &config() const { return m_config; }
    double pingIntervalSeconds() const { return m_pingIntervalSeconds; }

    void sendAck(const FeishuFrame &event);
    QFuture<QString> ensureToken();

    FeishuAPI &api() { return *m_api; }
    FeishuMemoWriter &writer() { return *m_writer; }
    FeishuResponder &responder() { return *m_responder; }
    const DiskPaths &paths() const { return m_paths; }

private:
    void updateStatus(const FeishuConnectionStatus &status);
    void connectToPlatform();
    void openWebSocket(const QUrl &url);
    void onSocketConnected(QWebSocket *socket);
    void onSocketFailed(QWebSocket *socket, const QString &reason);
    void schedulePing();
    void sendOnSocket(const QByteArray &bytes);
    void handleIncomingData(const QByteArray &data);
    void handleDisconnect();
    void scheduleReconnect();
    void dropSocket(bool closeGoingAway);
    void cancelTimers();

    FeishuConfig m_config;
    DiskPaths m_paths;
    Environment m_environment;
    HttpSession *m_session;
    std::unique_ptr<FeishuAPI> m_api;
    FeishuResponder *m_responder;
    std::unique_ptr<FeishuMemoWriter> m_writer;
    std::unique_ptr<FeishuChatCommands> m_commands;
    FeishuMediaHandler *m_media;
    std::unique_ptr<FeishuMessageIntake> m_intake;
    FeishuFragmentAssembler m_fragments;

    FeishuConnectionStatus m_status;
    StatusObserver m_statusObserver;
    QPointer<QWebSocket> m_socket;
    // Ends the pending endpoint request, socket and timers of one connection when raised.
    quint64 m_generation = 0;
    TimerKit::CancelAction m_cancelPing;
    TimerKit::CancelAction m_cancelReconnect;
    int m_reconnectAttempt = 0;
    double m_pingIntervalSeconds = 30;
    qint32 m_serviceID = 0;

    QString m_cachedToken;
    QDateTime m_tokenExpireAt;
    // Raised when the credentials change, so a token fetched for the old ones is not kept.
    quint64 m_credentialsGeneration = 0;
};
