#include "Core/Concurrency/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace MainThread {

void post(std::function<void()> job)
{
    // The application object lives on the main thread for the whole run, so it is always a
    // valid receiver; whoever the job serves checks that it still exists when it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

} // namespace MainThread
