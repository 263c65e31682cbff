#include "Shell/ApplicationQuit.h"

#include "Core/Concurrency/ProcessStop.h"

#include <QCoreApplication>
#include <atomic>

namespace {
std::atomic<bool> applicationQuitRequested = false;
} // namespace

namespace ApplicationQuit {

void request()
{
    applicationQuitRequested = true;
    ProcessStop::shared().request();
    // exit() rather than quit(): quit() first asks every window to close and gives up when
    // one refuses.
    QCoreApplication::exit(0);
}

bool wasRequested()
{
    return applicationQuitRequested;
}

} // namespace ApplicationQuit
