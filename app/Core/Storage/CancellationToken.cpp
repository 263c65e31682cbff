/*
 * Copies share a mutex-guarded flag, which is set once and never cleared, and the handlers waiting
 * for it.
 */
#include "Core/Storage/CancellationToken.h"

#include "Core/Storage/Backup/CancellationError.h"

#include <mutex>
#include <vector>

struct CancellationToken::State {
    std::mutex mutex;
    bool cancelled = false;
    std::vector<std::function<void()>> handlers;
};

CancellationToken::CancellationToken() : m_state(std::make_shared<State>()) {}

void CancellationToken::cancel() const
{
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->cancelled)
            return;
        m_state->cancelled = true;
        // Taken under the lock but run after its release: a handler that calls back into this
        // token would otherwise deadlock on the non-recursive mutex.
        handlers.swap(m_state->handlers);
    }
    for (const auto &handler : handlers)
        handler();
}

bool CancellationToken::isCancelled() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->cancelled;
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancellationError();
}

void CancellationToken::onCancel(std::function<void()> handler) const
{
    {
        std::lock_guard lock(m_state->mutex);
        // Checking and queueing under one lock keeps a handler from being added after cancel() has
        // emptied the list, where it would never run.
        if (!m_state->cancelled) {
            m_state->handlers.push_back(std::move(handler));
            return;
        }
    }
    handler();
}
