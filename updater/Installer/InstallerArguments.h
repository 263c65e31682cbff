#pragma once

#include <QStringList>
#include <optional>

// The installer takes exactly one argument, the request file.
namespace InstallerArguments {

// The request path of the program's arguments (the program name first); nothing for no
// argument or several, with `why` saying which.
std::optional<QString> requestPath(const QStringList &arguments, QString *why = nullptr);

} // namespace InstallerArguments
