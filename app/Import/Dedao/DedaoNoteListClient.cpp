/*
 * Requests one page of notes and folds the ways the exchange can end into one future. fetchPage
 * builds the URL and headers and hands them to a fetch object that owns the promise; send issues a
 * request, and received judges the reply, returning to send after a pause when a retry is due. No
 * member stores the fetch object: the continuations waiting on a request or a pause keep it alive
 * through shared_from_this.
 */
#include "Import/Dedao/DedaoNoteListClient.h"

#include "Core/Extensions/ZaveloError.h"
#include "Core/Network/HttpSession.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Import/Dedao/DedaoPause.h"
#include "Import/Dedao/DedaoSyncError.h"

#include <QPromise>
#include <QUrlQuery>
#include <memory>

namespace {

// One page: its requests one after another, each retry after its pause.
struct DedaoNoteListFetch : std::enable_shared_from_this<DedaoNoteListFetch> {
    HttpSession &session;
    HttpSession::Request request;
    TimerKit::Scheduler scheduler;
    CancellationToken cancellation;
    QPromise<DedaoListResponse> promise;
    int attempts = 0;

    DedaoNoteListFetch(HttpSession &httpSession, HttpSession::Request pageRequest, TimerKit::Scheduler pauses,
                       CancellationToken token)
        : session(httpSession), request(std::move(pageRequest)), scheduler(std::move(pauses)),
          cancellation(std::move(token))
    {
        promise.start();
    }

    void fail(std::exception_ptr error)
    {
        promise.setException(error);
        promise.finish();
    }

    void send()
    {
        // Counts requests, not retries: the first send makes it 1, so with maxAttempts at 3 the
        // replies to requests 1 and 2 may lead to another request, and the reply to request 3 may
        // not.
        ++attempts;
        session.get(request, cancellation)
            .then(QtFuture::Launch::Sync,
                  [self = shared_from_this()](QFuture<HttpSession::Response> done) { self->received(done); });
    }

    void received(QFuture<HttpSession::Response> &done)
    {
        HttpSession::Response response;
        try {
            // result() rethrows what the request failed with. Cancellation goes on unchanged so
            // that callers can tell it from a network fault, which is wrapped as an api error.
            response = done.result();
        } catch (const CancellationError &) {
            return fail(std::current_exception());
        } catch (...) {
            return fail(std::make_exception_ptr(
                DedaoSyncError::api(QStringLiteral("网络错误：") + ZaveloError::describe(std::current_exception()))));
        }
        // The body of a reply outside 200 to 299 is not decoded, so a retryable mark counts only
        // in a reply that gets past this check. Status 0 goes on to the decoder.
        if (response.status != 0 && (response.status < 200 || response.status > 299))
            return fail(std::make_exception_ptr(DedaoSyncError::http(response.status)));
        const std::optional<DedaoListResponse> page = DedaoListResponse::decode(response.body);
        if (!page)
            return fail(std::make_exception_ptr(DedaoSyncError::badResponse()));
        // Both parts are required because DedaoSyncService::writePage dereferences data without
        // checking it.
        if (page->success && page->data) {
            promise.addResult(*page);
            promise.finish();
            return;
        }
        if (!page->error)
            return fail(std::make_exception_ptr(DedaoSyncError::api(QStringLiteral("未知错误"))));
        const QString message = page->error->message.value_or(QStringLiteral("未知错误"));
        if (page->error->retryable.value_or(false) && attempts < DedaoNoteListClient::maxAttempts) {
            // The session is the pause's context: if it is destroyed meanwhile, the pause fails
            // and send never touches the dangling reference.
            DedaoPause::wait(&session, scheduler, DedaoNoteListClient::retryDelay, cancellation)
                .then(QtFuture::Launch::Sync, [self = shared_from_this()](QFuture<void> paused) {
                    try {
                        // The future is already finished here, so this does not block; it only
                        // rethrows a cancelled pause.
                        paused.waitForFinished();
                    } catch (...) {
                        return self->fail(std::current_exception());
                    }
                    self->send();
                });
            return;
        }
        // Reached only when no retry is due, so a retryable 10202 is reported as rate limiting
        // after the last attempt, not before.
        if (page->error->code == 10202)
            return fail(std::make_exception_ptr(DedaoSyncError::rateLimited(message)));
        fail(std::make_exception_ptr(DedaoSyncError::api(message)));
    }
};

} // namespace

DedaoNoteListClient::DedaoNoteListClient(HttpSession &session, QUrl root, TimerKit::Scheduler scheduler)
    : m_session(session), m_root(std::move(root)), m_scheduler(std::move(scheduler))
{
}

QFuture<DedaoListResponse> DedaoNoteListClient::fetchPage(const QString &clientId, const QString &apiKey,
                                                          const std::optional<QString> &cursor,
                                                          const CancellationToken &cancellation) const
{
    QUrl url = m_root;
    QString base = m_root.path();
    // Avoids a double slash: a root path of "/v2/" becomes "/v2" before the endpoint path is
    // appended.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QStringLiteral("/open/api/v1/resource/note/list"));
    if (cursor && !cursor->isEmpty()) {
        QUrlQuery query;
        // Encoded as a query value: "&", "=", "+" and "#" stay part of the cursor.
        query.addQueryItem(QStringLiteral("cursor"), QString::fromLatin1(QUrl::toPercentEncoding(*cursor)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    } else {
        // Drops a query the root itself may carry, so the first page is requested without one.
        url.setQuery(QString());
    }
    HttpSession::Request request;
    request.url = url;
    request.headers = {{"X-Client-ID", clientId.toUtf8()}, {"Authorization", apiKey.toUtf8()}};
    auto fetch = std::make_shared<DedaoNoteListFetch>(m_session, std::move(request), m_scheduler, cancellation);
    QFuture<DedaoListResponse> future = fetch->promise.future();
    fetch->send();
    return future;
}
