/*
 * Runs two servers on the local host, on ports the system picks, and leads a client from one to
 * the other: the HTTP side's endpoint answer carries webSocketUrl(), the address of the WebSocket
 * side. HTTP requests are gathered by readHttp(), recorded, and answered from a table of path
 * prefixes that the constructor seeds and a test may overwrite. Frames that arrive over the
 * WebSocket are sorted into pings and acknowledgements. Everything is driven by socket signals, so
 * the records fill only while the event loop runs.
 */
#pragma once

#include "Core/Feishu/FeishuFrame.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

// The Feishu open platform on 127.0.0.1 for the bridge's tests: an HTTP responder that
// answers by path and records every request, and a WebSocket server that sends frames and
// records what the bridge sends back (pings, acknowledgements) and the close codes.
class FakeFeishuPlatform : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    explicit FakeFeishuPlatform(QObject *parent = nullptr)
        : QObject(parent), m_sockets(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    {
        m_http.listen(QHostAddress::LocalHost);
        connect(&m_http, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_http.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHttp(socket); });
            }
        });
        // Has to listen before setEndpoint() below, which writes the port of this server into the
        // answer.
        m_sockets.listen(QHostAddress::LocalHost);
        connect(&m_sockets, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *client = m_sockets.nextPendingConnection()) {
                client->setParent(this);
                m_clients.append(client);
                connect(client, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &data) {
                    // Messages that do not decode are dropped. Method 0 counts as a ping, and any
                    // other method lands among the acknowledgements.
                    if (const auto frame = FeishuFrame::decode(data))
                        (frame->method == 0 ? m_pings : m_acks).append(*frame);
                });
                connect(client, &QWebSocket::disconnected, this,
                        [this, client] { m_closeCodes.append(int(client->closeCode())); });
            }
        });
        answer("/open-apis/auth/v3/tenant_access_token/internal", 200,
               R"({"code":0,"tenant_access_token":"t-1","expire":7200})");
        setEndpoint(webSocketUrl(), 30);
        // Being a prefix, this also answers longer paths such as those ending in /reactions, until
        // a test sets a longer prefix for them.
        answer("/open-apis/im/v1/messages/", 200, R"({"code":0})");
    }

    ~FakeFeishuPlatform() override
    {
        // The clients go before the lists their signals write to.
        for (QWebSocket *client : std::as_const(m_clients))
            client->disconnect(this);
        // As children they would be deleted anyway, but only in the QObject destructor, after
        // m_closeCodes and the other members are gone.
        qDeleteAll(m_clients);
    }

    QString apiRoot() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_http.serverPort()); }
    QString webSocketUrl() const { return QStringLiteral("ws://127.0.0.1:%1/ws?service_id=12").arg(m_sockets.serverPort()); }
    // An address whose upgrade the HTTP responder refuses with 403.
    QString refusingUrl() const { return QStringLiteral("ws://127.0.0.1:%1/refuse?service_id=12").arg(m_http.serverPort()); }

    // The answer for every request whose path begins with `pathPrefix` (longest prefix wins).
    void answer(const QByteArray &pathPrefix, int status, const QByteArray &body) { m_answers[pathPrefix] = {status, body}; }
    // Replaces the earlier endpoint answer, as the path is the key; clients already connected are
    // not touched.
    void setEndpoint(const QString &url, int pingInterval)
    {
        answer("/callback/ws/endpoint", 200,
               QStringLiteral(R"({"code":0,"data":{"URL":"%1","ClientConfig":{"PingInterval":%2}}})")
                   .arg(url)
                   .arg(pingInterval)
                   .toUtf8());
    }

    const QList<Request> &requests() const { return m_requests; }
    // Matches the text anywhere in the path, unlike answer(), which matches only its beginning.
    QList<Request> requestsTo(const QByteArray &pathPart) const
    {
        QList<Request> found;
        for (const Request &request : m_requests)
            if (request.path.contains(pathPart))
                found.append(request);
        return found;
    }
    // The emoji types of the reaction requests, in order.
    QList<QByteArray> reactions() const
    {
        QList<QByteArray> emojis;
        for (const Request &request : requestsTo("/reactions")) {
            // The searched text is 14 characters long, so the value starts at + 14 and runs to the
            // next quote. In {"emoji_type":"OK"} at is 1, the value starts at 15, the closing
            // quote is at 17, and 17 - 1 - 14 gives 2 characters. The body must have no space
            // after the colon.
            const qsizetype at = request.body.indexOf("\"emoji_type\":\"");
            emojis.append(request.body.mid(at + 14, request.body.indexOf('"', at + 14) - at - 14));
        }
        return emojis;
    }

    // Clients stay in the list after they disconnect, so this counts every connection accepted so
    // far, and client() may return a closed one.
    qsizetype connectionCount() const { return m_clients.size(); }
    QWebSocket *client() const { return m_clients.isEmpty() ? nullptr : m_clients.last(); }
    // Needs a connection first, as client() is null until one has been accepted.
    void send(const FeishuFrame &frame) { client()->sendBinaryMessage(frame.encode()); }
    const QList<FeishuFrame> &pings() const { return m_pings; }
    const QList<FeishuFrame> &acks() const { return m_acks; }
    const QList<int> &closeCodes() const { return m_closeCodes; }

    // An event frame with the given payload and extra headers.
    static FeishuFrame event(quint64 seqID, const QByteArray &payload, QList<FeishuHeader> headers = {})
    {
        FeishuFrame frame;
        frame.seqID = seqID;
        // Kept apart from seqID, so that a test can tell the two in a reply: seqID 5 gives logID
        // 105.
        frame.logID = seqID + 100;
        frame.service = 12;
        frame.method = 1;
        frame.headers = {FeishuHeader{QStringLiteral("type"), QStringLiteral("event")}};
        frame.headers += headers;
        frame.payload = payload;
        return frame;
    }

private:
    // A request may arrive in pieces, so this runs on each readyRead and returns early until the
    // headers and the whole body are in the socket's buffer.
    void readHttp(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        qsizetype length = 0;
        // Header names are compared in lower case, and trimming removes the carriage return left
        // by the split. Without this header the length stays 0 and the request ends at the blank
        // line.
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's own length: with headerEnd at 100 and a length of 20, the
        // request is complete at 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request{requestLine.value(0), requestLine.value(1), buffer.mid(headerEnd + 4, length)};
        // Only after the request has copied its parts, because this ends the life of the entry
        // that buffer refers to.
        m_buffers.remove(socket);
        m_requests.append(request);
        // Stands when no prefix matches, which is how refusingUrl() gets its 403: the constructor
        // sets no answer for /refuse.
        Answer reply{403, "refused"};
        // Starts below zero so that even an empty prefix, of size 0, can match as a catch-all.
        qsizetype best = -1;
        for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
            if (request.path.startsWith(it.key()) && it.key().size() > best) {
                best = it.key().size();
                reply = it.value();
            }
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Fake\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        // Closes only once the written reply has been sent, so each connection serves one request.
        socket->disconnectFromHost();
    }

    QTcpServer m_http;
    QWebSocketServer m_sockets;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QWebSocket *> m_clients;
    QList<FeishuFrame> m_pings;
    QList<FeishuFrame> m_acks;
    QList<int> m_closeCodes;
};
