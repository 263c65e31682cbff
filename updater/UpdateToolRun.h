#pragma once

#include <QString>
#include <QStringList>

// Runs a system tool for the installer.
namespace UpdateInstaller {

inline constexpr qsizetype toolErrorCap = 2048;

// Runs `program` with `arguments`, standard output discarded, standard input and the
// environment inherited, and waits without a time limit. A non-zero exit throws Failure
// "<failureText>\n<the first 2048 bytes of its error output>"; a tool that cannot start
// throws ZaveloError with the system's reason.
void run(const QString &program, const QStringList &arguments, const QString &failureText);

} // namespace UpdateInstaller
