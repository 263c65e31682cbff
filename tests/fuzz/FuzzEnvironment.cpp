/*
 * Installs a discarding Qt message handler through a static initialiser, so later calls change
 * nothing.
 */
#include "FuzzEnvironment.h"

#include <QtGlobal>

namespace FuzzEnvironment {

void silenceLogs()
{
    static const bool installed = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)installed;
}

} // namespace FuzzEnvironment
