#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/CancellationToken.h"
#include "Import/Dedao/DedaoListResponse.h"

#include <QFuture>
#include <QUrl>
#include <chrono>
#include <optional>

class HttpSession;

// Fetches one page of the note list: GET <root>/open/api/v1/resource/note/list with the
// two credential headers, the cursor as the only query item. A failure body marked
// retryable is asked again, up to three requests, 2.5 s apart on the scheduler.
// Main thread; the future settles there with a page whose "success" is true and whose
// "data" is present, or fails with DedaoSyncError or CancellationError.
class DedaoNoteListClient {
public:
    static constexpr std::chrono::milliseconds retryDelay{2500};
    static constexpr int maxAttempts = 3;

    // The service's documented root.
    static QUrl productionRoot() { return QUrl(QStringLiteral("https://openapi.biji.com")); }

    // `session` must outlive every page it fetches.
    DedaoNoteListClient(HttpSession &session, QUrl root, TimerKit::Scheduler scheduler);

    QFuture<DedaoListResponse> fetchPage(const QString &clientId, const QString &apiKey,
                                         const std::optional<QString> &cursor,
                                         const CancellationToken &cancellation = CancellationToken()) const;

private:
    HttpSession &m_session;
    QUrl m_root;
    TimerKit::Scheduler m_scheduler;
};
