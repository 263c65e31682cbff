#include "Core/Extensions/SystemLogHandler.h"
#include "Core/Extensions/TimerKit.h"
#include "Diagrams/Engine/MermaidPages.h"
#include "Diagrams/Engine/MermaidRenderService.h"
#include "Diagrams/Engine/MermaidWebProfile.h"

#include <QGuiApplication>
#include <QStringList>
#include <csignal>
#include <unistd.h>

// The application's diagram renderer: draws diagram pages into pictures for the application,
// which starts it when a diagram is first shown and talks to it over its standard input and
// output. Web pages are rendered here, in a process of their own without a window, so the
// application's windows keep drawing without OpenGL and never wait on the web engine.
//   ZaveloDiagramRenderer [--pages <folder>]
int main(int argc, char **argv)
{
    SystemLogHandler::install();
    // Answers go out on the pipe the application reads; whatever a library prints there goes
    // to the error stream instead.
    const int answers = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    // An application gone away shows as a failed write, not as a signal that ends the process.
    std::signal(SIGPIPE, SIG_IGN);
    // No window is ever shown, and the window system is not asked for OpenGL.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    MermaidWebProfile::prepareProcess();
    QGuiApplication application(argc, argv);

    // Another folder of pages, for the tests.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype pages = arguments.indexOf(QStringLiteral("--pages"));
    if (pages > 0 && pages + 1 < arguments.size())
        MermaidPages::setResourceRoot(arguments.at(pages + 1));

    MermaidRenderService service(STDIN_FILENO, answers, TimerKit::mainThreadScheduler());
    QObject::connect(&service, &MermaidRenderService::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QGuiApplication::exec();
}

// Chromium inside the web engine frees some objects through a base pointer with sized delete,
// which AddressSanitizer's interposed operator delete reports though no memory is misused. Only
// a sanitizer build asks for this; every other check stays on.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
