#include "Shell/SecretQueue.h"

#include <QSemaphore>

SecretQueue::SecretQueue(SecretStore &store)
    : m_store(store), m_queue(QStringLiteral("Zavelo.secrets"))
{
}

bool SecretQueue::finishForQuit(std::chrono::milliseconds grace, std::chrono::milliseconds abandonWait)
{
    if (waitForQueued(grace))
        return true;
    m_store.abandonCalls();
    return waitForQueued(abandonWait);
}

bool SecretQueue::waitForQueued(std::chrono::milliseconds timeout)
{
    // Shared: the mark stays queued behind a call that hangs after this wait has given up.
    const auto reached = std::make_shared<QSemaphore>();
    m_queue.post([reached] { reached->release(); });
    return reached->tryAcquire(1, int(timeout.count()));
}
