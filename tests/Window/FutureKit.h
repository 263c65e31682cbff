#pragma once

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// A future the test finishes itself, on the main thread, when it chooses.
template<typename T>
class HeldFuture {
public:
    HeldFuture() : m_promise(std::make_shared<QPromise<T>>()) { m_promise->start(); }

    QFuture<T> future() const { return m_promise->future(); }

    void finish(const T &value)
    {
        m_promise->addResult(value);
        m_promise->finish();
    }

private:
    std::shared_ptr<QPromise<T>> m_promise;
};

template<>
class HeldFuture<void> {
public:
    HeldFuture() : m_promise(std::make_shared<QPromise<void>>()) { m_promise->start(); }
    QFuture<void> future() const { return m_promise->future(); }
    void finish() { m_promise->finish(); }

private:
    std::shared_ptr<QPromise<void>> m_promise;
};

// A search function for a controller under test: it records each query and answers only
// when the test finishes the held future of that query.
template<typename Answer>
class HeldSearches {
public:
    std::function<QFuture<Answer>(const QString &)> searcher()
    {
        return [this](const QString &query) {
            searched << query;
            pending.append(HeldFuture<Answer>());
            return pending.last().future();
        };
    }

    void answerLast(const Answer &answer) { pending.last().finish(answer); }

    QStringList searched;
    QList<HeldFuture<Answer>> pending;
};
