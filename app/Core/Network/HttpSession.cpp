/*
 * Sends HTTP requests and delivers each outcome through a future, with limits on total time, idle
 * time and response size. Each call creates an Exchange, a child of the session, which sends the
 * request, follows redirects within the same origin and settles its promise with a response or an
 * exception. Cancellation, the total timer and the size check meet in stop(), which records the
 * reason and aborts the reply; finished() then turns that reason into the matching error. Settling
 * ends in a queued call, so futures complete only while the thread's event loop runs.
 */
#include "Core/Network/HttpSession.h"

#include "Core/Network/ResponseTooLargeError.h"
#include "Core/Network/TransportError.h"
#include "Core/Storage/Backup/CancellationError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>

namespace {

// Enough for a load balancer's hop or two; a loop ends as the redirect response itself.
constexpr int maximumRedirects = 10;

// Other 3xx codes, such as 304, are not followed and reach the caller as ordinary responses.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// An explicit default port equals an omitted one: https with port 443 matches https without a
// port. A step from http to https counts as another origin because the scheme differs.
bool sameOrigin(const QUrl &from, const QUrl &to)
{
    const int defaultPort = from.scheme() == QLatin1String("https") ? 443 : 80;
    return from.scheme() == to.scheme() && from.host() == to.host()
           && from.port(defaultPort) == to.port(defaultPort);
}

} // namespace

// One request from sending to settling, redirect hops included. Deletes itself once settled.
class HttpSession::Exchange : public QObject {
public:
    enum class Verb { post, get };

    // As a child of the session, an unsettled exchange is destroyed with it, and the destructor of
    // QPromise then cancels the future.
    Exchange(HttpSession &session, Verb verb, Request request)
        : QObject(&session), m_session(session), m_verb(verb), m_request(std::move(request))
    {
        m_promise.start();
    }

    QFuture<Response> start(const CancellationToken &cancellation)
    {
        // Taken first, because settling later moves the promise out of this object.
        auto future = m_promise.future();
        if (cancellation.isCancelled()) {
            fail(std::make_exception_ptr(CancellationError()));
            return future;
        }
        // The token and the timer may call back after the exchange has deleted itself; the guard
        // is null by then.
        QPointer<Exchange> guard(this);
        cancellation.onCancel([guard] {
            if (guard)
                guard->stop(Ending::cancelled);
        });
        // Started once per exchange and not per hop, so the total limit spans all redirects, while
        // send() sets the idle limit anew for each request.
        m_cancelTotalTimer = m_session.m_scheduler(this, m_session.m_timeouts.total, [guard] {
            if (guard)
                guard->stop(Ending::timedOut);
        });
        send(m_request.url);
        return future;
    }

private:
    enum class Ending { none, timedOut, cancelled, tooLarge };

    void send(const QUrl &url)
    {
        QNetworkRequest request(url);
        // Left to itself, Qt may follow redirects on its own, bypassing the origin check and the
        // hop count in finished(). The origin check matters because the caller's headers are sent
        // again on every hop.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(static_cast<int>(m_session.m_timeouts.idle.count()));
        for (const auto &[name, value] : m_request.headers)
            request.setRawHeader(name, value);
        m_reply = m_verb == Verb::get ? m_session.m_network->get(request)
                                      : m_session.m_network->post(request, m_request.body);
        // The lambda keeps its own reply, so that finished() can tell a signal of an earlier hop
        // from one of the current reply.
        connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply] { finished(reply); });
        if (m_request.maxResponseBytes) {
            connect(m_reply, &QNetworkReply::metaDataChanged, this, [this, reply = m_reply] { checkSize(reply); });
            connect(m_reply, &QNetworkReply::downloadProgress, this, [this, reply = m_reply] { checkSize(reply); });
        }
    }

    // The announced length first, so a large body is refused before it arrives; then the
    // bytes actually received, for a server that announces none or too few.
    void checkSize(QNetworkReply *reply)
    {
        if (reply != m_reply)
            return;
        const qint64 limit = *m_request.maxResponseBytes;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Nothing is read before the end, so bytesAvailable() reflects all that has arrived. With
        // a limit of 1000, an announced 5000 stops at the headers, an unannounced body stops once
        // more than 1000 bytes wait, and exactly 1000 passes.
        if ((announced.isValid() && announced.toLongLong() > limit) || reply->bytesAvailable() > limit)
            stop(Ending::tooLarge);
    }

    void stop(Ending ending)
    {
        // The first reason wins: a timeout that follows a cancellation does not change the error
        // reported.
        if (m_settled || m_ending != Ending::none)
            return;
        // Must be set before abort(), which makes the reply emit finished(), possibly before
        // abort() returns; finished() reads the reason from here.
        m_ending = ending;
        if (m_reply)
            m_reply->abort();
    }

    void finished(QNetworkReply *reply)
    {
        // Deferred because the reply is still emitting the signal that led here.
        reply->deleteLater();
        if (m_settled || reply != m_reply)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The recorded reason is checked before the reply's error, since an aborted reply reports
        // OperationCanceledError whatever the cause and would otherwise always look like a
        // timeout.
        if (m_ending == Ending::cancelled)
            return fail(std::make_exception_ptr(CancellationError()));
        if (m_ending == Ending::tooLarge)
            return fail(std::make_exception_ptr(ResponseTooLargeError()));
        // Qt ends an idle transfer with the text of a cancel; neither is what happened.
        if (m_ending == Ending::timedOut || reply->error() == QNetworkReply::OperationCanceledError)
            return fail(std::make_exception_ptr(TransportError::timedOut()));
        // No status means that no HTTP response came. Once there is one, its code goes to the
        // caller as a result, so a 404 is a Response and not an exception.
        if (!status.isValid()) {
            if (reply->error() != QNetworkReply::NoError)
                return fail(std::make_exception_ptr(TransportError(reply->errorString())));
            return succeed(Response{0, reply->readAll()});
        }
        const int code = status.toInt();
        const QByteArray location = reply->rawHeader("Location");
        // Resolving handles a relative Location: "/b" received from "/a/c" becomes "/b" on the
        // same host.
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
        // With m_hops counting from 0, ten redirects are followed and an eleventh is returned as
        // it is. A redirect to another origin is likewise handed back for the caller to judge.
        if (isRedirect(code) && !location.isEmpty() && target.isValid() && sameOrigin(reply->url(), target)
            && m_hops < maximumRedirects) {
            ++m_hops;
            return send(target);
        }
        QByteArray body = reply->readAll();
        // Checks the complete body once more, in case its last bytes arrived without a size signal
        // that stopped the transfer.
        if (m_request.maxResponseBytes && body.size() > *m_request.maxResponseBytes)
            return fail(std::make_exception_ptr(ResponseTooLargeError()));
        succeed(Response{code, std::move(body)});
    }

    void succeed(Response response)
    {
        m_promise.addResult(std::move(response));
        settle();
    }

    void fail(std::exception_ptr error)
    {
        m_promise.setException(error);
        settle();
    }

    void settle()
    {
        // Set at once, although deletion comes later: until then it makes stop() and finished()
        // ignore late signals.
        m_settled = true;
        // Empty when start() failed before scheduling the timer.
        if (m_cancelTotalTimer)
            m_cancelTotalTimer();
        // A continuation may run at once and destroy the session, and with it this exchange
        // and the reply still emitting its signal: finish from the event loop, with the
        // promise moved onto the stack.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QPromise<Response> promise = std::move(m_promise);
                // Requested before finish(), after which this object may no longer exist.
                deleteLater();
                promise.finish();
            },
            Qt::QueuedConnection);
    }

    HttpSession &m_session;
    Verb m_verb;
    Request m_request;
    QPromise<Response> m_promise;
    // The reply of the current hop; QPointer turns null when Qt deletes it.
    QPointer<QNetworkReply> m_reply;
    TimerKit::CancelAction m_cancelTotalTimer;
    Ending m_ending = Ending::none;
    bool m_settled = false;
    int m_hops = 0;
};

// The scheduler is passed in so that the total timer can be driven from outside; the other
// constructors use the calling thread's.
HttpSession::HttpSession(QObject *parent, Timeouts timeouts, TimerKit::Scheduler scheduler)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_timeouts(timeouts),
      m_scheduler(std::move(scheduler))
{
}

HttpSession::HttpSession(QObject *parent) : HttpSession(parent, Timeouts(), TimerKit::callingThreadScheduler()) {}

HttpSession::HttpSession(QObject *parent, Timeouts timeouts)
    : HttpSession(parent, timeouts, TimerKit::callingThreadScheduler())
{
}

HttpSession::~HttpSession() = default;

// The exchange copies the request, so the caller's may go away at once. The bare new has an owner:
// the session is its parent, and the exchange deletes itself after settling.
QFuture<HttpSession::Response> HttpSession::post(const Request &request, const CancellationToken &cancellation)
{
    return (new Exchange(*this, Exchange::Verb::post, request))->start(cancellation);
}

QFuture<HttpSession::Response> HttpSession::get(const Request &request, const CancellationToken &cancellation)
{
    return (new Exchange(*this, Exchange::Verb::get, request))->start(cancellation);
}
