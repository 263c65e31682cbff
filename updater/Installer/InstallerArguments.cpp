/*
 * Accepts the argument list only when exactly one non-empty entry follows the program name; an
 * empty list counts as -1 and is reported as a missing request.
 */
#include "updater/Installer/InstallerArguments.h"

namespace InstallerArguments {

std::optional<QString> requestPath(const QStringList &arguments, QString *why)
{
    const qsizetype count = arguments.size() - 1;
    if (count == 1 && !arguments.at(1).isEmpty())
        return arguments.at(1);
    if (why)
        *why = count < 1 ? QStringLiteral("no install request given")
                         : QStringLiteral("expected one install request, got %1 arguments").arg(count);
    return std::nullopt;
}

} // namespace InstallerArguments
