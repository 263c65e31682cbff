#pragma once

#include "AI/Reviews/ReviewChat.h"
#include "Core/Storage/Backup/CancellationError.h"

#include <QPromise>
#include <memory>

// Review chats whose answers the test gives by hand. Every chat the factory builds shares
// one log of what was sent and how often a request was aborted; an abort fails the
// pending request with CancellationError, as the real client does.
struct FakeReviewChatLog {
    QList<ReviewRequest> sent;
    QList<AIConfig> configs;
    int aborts = 0;
    QList<std::shared_ptr<QPromise<QString>>> pending;

    void reply(qsizetype index, const QString &text)
    {
        pending[index]->addResult(text);
        pending[index]->finish();
    }
    void failWith(qsizetype index, const std::exception_ptr &error)
    {
        pending[index]->setException(error);
        pending[index]->finish();
    }
};

class FakeReviewChat : public ReviewChat {
public:
    explicit FakeReviewChat(std::shared_ptr<FakeReviewChatLog> log) : m_log(std::move(log)) {}

    static ReviewChatFactory factory(const std::shared_ptr<FakeReviewChatLog> &log)
    {
        return [log](const AIConfig &config) -> std::unique_ptr<ReviewChat> {
            log->configs.append(config);
            return std::make_unique<FakeReviewChat>(log);
        };
    }

    QFuture<QString> send(const ReviewRequest &request) override
    {
        m_log->sent.append(request);
        m_promise = std::make_shared<QPromise<QString>>();
        m_promise->start();
        m_log->pending.append(m_promise);
        return m_promise->future();
    }

    void abort() override
    {
        ++m_log->aborts;
        if (m_promise && !m_promise->future().isFinished())
            m_log->failWith(m_log->pending.indexOf(m_promise), std::make_exception_ptr(CancellationError()));
    }

private:
    std::shared_ptr<FakeReviewChatLog> m_log;
    std::shared_ptr<QPromise<QString>> m_promise;
};
