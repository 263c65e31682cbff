#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>

// An HTTP/1.1 server on 127.0.0.1 for the network clients' tests. It records every request
// and answers each with the next scripted answer (the last one repeats); an answer marked
// `hold` is never sent, so the exchange stays open until the client gives up. Each
// connection carries one exchange ("Connection: close").
class LoopbackHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hold = false;
    };
    struct Recorded {
        QByteArray method;
        QByteArray path; // as sent, query included
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr) : QObject(parent)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString &path = QString()) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

    void script(QList<Answer> answers) { m_answers = std::move(answers); }
    void answer(int status, const QByteArray &body) { m_answers = {Answer{status, body, {}, false}}; }
    const QList<Recorded> &requests() const { return m_requests; }

    // Closes the listening socket, so a later connection is refused.
    void stopListening() { m_server.close(); }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Recorded recorded;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        recorded.method = requestLine.value(0);
        recorded.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            // The value as sent: only the separating space and the line end are dropped.
            QByteArray value = lines[i].mid(colon + 1);
            if (value.endsWith('\r'))
                value.chop(1);
            if (value.startsWith(' '))
                value.remove(0, 1);
            recorded.headers.insert(lines[i].left(colon).trimmed().toLower(), value);
        }
        const qsizetype length = recorded.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        recorded.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        const Answer reply = m_answers.isEmpty() ? Answer{} : m_answers.value(std::min<qsizetype>(m_requests.size(), m_answers.size() - 1));
        m_requests.append(recorded);
        if (reply.hold)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        for (const auto &[name, value] : reply.headers)
            response += name + ": " + value + "\r\n";
        response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        response += reply.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<Answer> m_answers;
    QList<Recorded> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
