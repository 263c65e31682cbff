#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

// One POST or GET exchange per call, on the thread that owns the session (it runs no
// thread of its own). The future settles on that thread with the status and the whole
// body of any HTTP response, 4xx and 5xx included, or fails with:
// - TransportError with Qt's text when no response arrived, or "请求超时。" after the idle
//   time-out (no bytes for `idle`) or the overall time-out (`total` for the whole exchange);
// - ResponseTooLargeError when the request sets maxResponseBytes and the announced length
//   or the bytes received pass it (the exchange is aborted at once);
// - CancellationError when the token was cancelled.
// Redirects are followed only within the same scheme, host and port, so credentials in the
// headers never reach another server; any other redirect is handed back as the response.
class HttpSession : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Largest body accepted; none: no limit.
        std::optional<qint64> maxResponseBytes{};
    };
    struct Response {
        int status = 0; // 0: the answer was not an HTTP response
        QByteArray body;
    };
    struct Timeouts {
        std::chrono::milliseconds idle{60'000};
        std::chrono::milliseconds total{180'000};
    };

    // The standard limits (60 s idle, 180 s overall) on this thread's timers.
    explicit HttpSession(QObject *parent = nullptr);
    HttpSession(QObject *parent, Timeouts timeouts);
    HttpSession(QObject *parent, Timeouts timeouts, TimerKit::Scheduler scheduler);
    ~HttpSession() override;

    QFuture<Response> post(const Request &request, const CancellationToken &cancellation = CancellationToken());
    // The body of the request is not sent.
    QFuture<Response> get(const Request &request, const CancellationToken &cancellation = CancellationToken());

private:
    class Exchange;
    QNetworkAccessManager *m_network;
    Timeouts m_timeouts;
    TimerKit::Scheduler m_scheduler;
};
