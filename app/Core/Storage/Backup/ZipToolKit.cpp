#include "Core/Storage/Backup/ZipToolKit.h"

#include "Core/Concurrency/WorkerPool.h"
#include "Core/Extensions/ChildProcessTether.h"

#include "Core/Storage/Backup/CancellationError.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <unistd.h>

namespace ZipToolKit {

namespace {

void prepare(QProcess &process, const QString &program, const QStringList &arguments, bool discardOutput)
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
    // A new session has no terminal to prompt on. A tool is asked to stop once the
    // application has ended, so that zip removes its temporary file instead of leaving it in
    // the backups folder.
    ChildProcessTether::tie(process, ChildProcessTether::Ending::terminate, [] {
        ::setsid();
        // Compressing and testing a whole journal keeps a core busy: the window comes first.
        WorkerPool::lowerToBulkPriority();
    });
}

void start(QProcess &process)
{
    process.start();
    if (!process.waitForStarted(-1))
        throw StartError(process.program(), process.error() == QProcess::FailedToStart
                                                ? QStringLiteral("找不到该程序或没有运行权限")
                                                : process.errorString());
}

// How long a wait for the tool lasts before the caller's thread is asked again whether it
// should stop: short enough that quitting during a backup is not held up by zip.
constexpr int cancellationPollMilliseconds = 50;

// How long a tool asked to stop may take to clean up before it is killed.
constexpr int terminationGraceMilliseconds = 2000;

// Stops the tool when the calling thread's work, or the process, has been asked to stop, and throws
// CancellationError once it is gone. The tool is asked first (SIGTERM): zip then removes
// its temporary archive, which a kill would leave behind.
void stopIfInterruptionRequested(QProcess &process)
{
    if (!CancellationError::isRequested())
        return;
    process.terminate();
    if (!process.waitForFinished(terminationGraceMilliseconds)) {
        process.kill();
        process.waitForFinished(-1);
    }
    throw CancellationError();
}

void waitForExit(QProcess &process)
{
    while (process.state() != QProcess::NotRunning) {
        stopIfInterruptionRequested(process);
        process.waitForFinished(cancellationPollMilliseconds);
    }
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
    waitForExit(process);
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
        stopIfInterruptionRequested(process);
        process.waitForReadyRead(cancellationPollMilliseconds);
        result.output += process.readAllStandardOutput();
        if (result.output.size() > maxOutputBytes) {
            result.outputTooLarge = true;
            process.kill();
            break;
        }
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
