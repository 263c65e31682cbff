#include "Editor/ViewModel/MainThreadKit.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace MainThreadKit {

void post(std::function<void()> job)
{
    // The application object lives on the main thread for the whole run, so it is always a
    // valid receiver; whoever the job serves checks that it still exists when it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

} // namespace MainThreadKit
