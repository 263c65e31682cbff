#include "Core/Storage/Backup/ZipToolKit.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <unistd.h>

namespace ZipToolKit {

namespace {

void prepare(QProcess &process, const QString &program, const QStringList &arguments,
             bool discardOutput)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (discardOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // A new session has no terminal to prompt on.
    process.setChildProcessModifier([] { ::setsid(); });
}

void start(QProcess &process)
{
    process.start();
    if (!process.waitForStarted(-1))
        throw StartError(process.program(), process.errorString());
}

int exitStatusOf(const QProcess &process)
{
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

StartError::StartError(const QString &program, const QString &reason)
    : ZaveloError(QStringLiteral("无法启动 %1：%2").arg(program, reason))
{
}

int run(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    prepare(process, program, arguments, true);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    start(process);
    process.waitForFinished(-1);
    return exitStatusOf(process);
}

CapturedRun runCapturingOutput(const QString &program, const QStringList &arguments, qint64 maxOutputBytes)
{
    QProcess process;
    prepare(process, program, arguments, false);
    start(process);

    CapturedRun result;
    // Read while the tool runs, so a large output never fills the pipe and stalls it.
    while (process.state() != QProcess::NotRunning) {
        const bool readable = process.waitForReadyRead(-1);
        result.output += process.readAllStandardOutput();
        if (result.output.size() > maxOutputBytes) {
            result.outputTooLarge = true;
            process.kill();
            break;
        }
        if (!readable)
            break;
    }
    process.waitForFinished(-1);
    if (!result.outputTooLarge) {
        result.output += process.readAllStandardOutput();
        result.outputTooLarge = result.output.size() > maxOutputBytes;
    }
    result.exitStatus = result.outputTooLarge ? -1 : exitStatusOf(process);
    return result;
}

} // namespace ZipToolKit
