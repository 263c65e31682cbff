#include "FuzzEnvironment.h"

#include <QCoreApplication>

namespace FuzzEnvironment {

void silenceLogs()
{
    static const bool installed = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)installed;
}

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "ZaveloFuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace FuzzEnvironment
