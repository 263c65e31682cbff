#pragma once

#include <QFuture>
#include <QPromise>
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
