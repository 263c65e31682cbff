/*
 * Runs a tool to its end, blocking the calling thread, and turns every result but a normal exit
 * with code 0 into an exception. Error output is read while the tool runs, and its head becomes
 * part of the failure message.
 */
#include "updater/UpdateToolRun.h"

#include "updater/UpdateFailure.h"

#include <QProcess>

namespace UpdateInstaller {

void run(const QString &program, const QStringList &arguments, const QString &failureText)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setReadChannel(QProcess::StandardError);
    process.start();
    if (!process.waitForStarted(-1))
        throw ZaveloError(process.errorString());
    // Only the head of the error output is kept; the rest is drained so the tool never
    // blocks on a full pipe.
    QByteArray errorOutput;
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        const QByteArray chunk = process.readAllStandardError();
        // With 2000 bytes kept, a chunk of 100 adds only 48; later chunks are read and dropped.
        if (errorOutput.size() < toolErrorCap)
            errorOutput.append(chunk.left(toolErrorCap - errorOutput.size()));
    }
    // Output that arrived together with the exit may still be unread when the loop ends.
    const QByteArray rest = process.readAllStandardError();
    if (errorOutput.size() < toolErrorCap)
        errorOutput.append(rest.left(toolErrorCap - errorOutput.size()));
    // A tool ended by a crash has no meaningful exit code, so the exit status is checked first.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    throw Failure(failureText + QLatin1Char('\n') + QString::fromUtf8(errorOutput));
}

} // namespace UpdateInstaller
