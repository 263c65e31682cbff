#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs the system's zip and unzip as child processes: standard input and error on the
// null device, standard output either on the null device too or captured up to a cap,
// a UTF-8 locale so entry names keep their characters, and no controlling terminal, so
// an archive that asks for a password fails instead of waiting for an answer. A tool is
// asked to stop (SIGTERM) when the application ends, however it ends (ChildProcessTether).
namespace ZipToolKit {

struct Programs {
    QString zip = QStringLiteral("/usr/bin/zip");
    QString unzip = QStringLiteral("/usr/bin/unzip");
};

// The tool could not be started at all.
class StartError : public ZaveloError {
public:
    StartError(const QString &program, const QString &reason);
};

struct CapturedRun {
    // The exit status; -1 when the tool crashed or was stopped for too much output.
    int exitStatus = -1;
    QByteArray output;
    bool outputTooLarge = false;

    bool succeeded() const { return exitStatus == 0 && !outputTooLarge; }
};

// Both runs stop the tool and throw CancellationError when the calling thread's work is
// asked to stop (CancellationError::isRequested(), which a quit answers too) while the tool works.

// Runs the tool to its end with its output discarded and returns the exit status
// (-1 after a crash). Throws StartError.
int run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {});

// Runs the tool and collects its standard output; past `maxOutputBytes` the tool is
// stopped and the run reports outputTooLarge. Throws StartError.
CapturedRun runCapturingOutput(const QString &program, const QStringList &arguments,
                               qint64 maxOutputBytes);

} // namespace ZipToolKit
