#include "Voice/AudioAssetTool.h"

#include "Core/Extensions/ChildProcessTether.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Voice/AudioContainer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

struct AudioToolRun {
    QByteArray output;
    QByteArray errors;
};

// A path as an input or output the tools cannot take for an option or another protocol.
QString audioToolFileArgument(const QString &path)
{
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

QString audioToolSeconds(double seconds)
{
    return QString::number(seconds, 'f', 3);
}

QString audioToolFailure(const QString &program, const AudioToolRun &run, const QProcess &process)
{
    const QList<QByteArray> lines = run.errors.trimmed().split('\n');
    const QString last = QString::fromUtf8(lines.isEmpty() ? QByteArray() : lines.last()).trimmed();
    if (!last.isEmpty())
        return last;
    return QStringLiteral("%1 运行失败（退出码 %2）").arg(program).arg(process.exitCode());
}

// Runs `program` without a shell, reading both outputs while it runs so neither pipe fills.
AudioToolRun runAudioTool(const QString &program, const QStringList &arguments,
                          std::chrono::milliseconds limit = AudioAssetTool::timeLimit)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // A new session has no terminal to prompt on. Its output is of no use once the
    // application has ended: the tool is killed then.
    ChildProcessTether::tie(process, ChildProcessTether::Ending::kill, [] { ::setsid(); });
    process.start();
    if (!process.waitForStarted(-1))
        throw AudioAssetTool::Error(QStringLiteral("无法启动 %1：%2").arg(program, process.errorString()));

    AudioToolRun run;
    const QDeadlineTimer deadline(limit);
    while (process.state() != QProcess::NotRunning) {
        // A quit does not wait for a conversion: the program is ended and its output left.
        if (CancellationError::isRequested()) {
            process.kill();
            process.waitForFinished(-1);
            throw CancellationError();
        }
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(-1);
            throw AudioAssetTool::Error(QStringLiteral("%1 运行超时").arg(program));
        }
        process.waitForReadyRead(100);
        run.output += process.readAllStandardOutput();
        run.errors += process.readAllStandardError();
    }
    process.waitForFinished(-1);
    run.output += process.readAllStandardOutput();
    run.errors += process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit)
        throw AudioAssetTool::Error(audioToolFailure(program, run, process));
    if (process.exitCode() != 0)
        throw AudioAssetTool::Error(audioToolFailure(program, run, process), process.exitCode());
    return run;
}

QStringList ffmpegHead()
{
    return {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
            QStringLiteral("error")};
}

// The input with its container named and only plain files allowed: a file of another kind
// (a playlist, a concat list) is refused before any tool reads it.
QStringList audioToolInput(const QString &source)
{
    const std::optional<QString> demuxer = AudioContainer::demuxerOfFile(source);
    if (!demuxer)
        throw AudioAssetTool::Error(QStringLiteral("不支持的音频格式"));
    return {QStringLiteral("-protocol_whitelist"),
            QStringLiteral("file"),
            QStringLiteral("-f"),
            *demuxer,
            QStringLiteral("-i"),
            audioToolFileArgument(source)};
}

// AAC 128 kbit/s, mono, 44.1 kHz in an M4A file, replacing the target.
QStringList m4aOutput(const QString &target)
{
    return {QStringLiteral("-vn"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
            QStringLiteral("128k"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
            QStringLiteral("44100"), QStringLiteral("-f"), QStringLiteral("ipod"), QStringLiteral("-y"),
            audioToolFileArgument(target)};
}

} // namespace

double AudioAssetTool::duration(const QString &filePath)
{
    const AudioToolRun run =
        runAudioTool(QStringLiteral("ffprobe"),
                     QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                 QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                 QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1")}
                         + audioToolInput(filePath));
    bool ok = false;
    const double seconds = QString::fromUtf8(run.output).trimmed().toDouble(&ok);
    // "N/A" when the file states no length.
    return ok ? seconds : std::numeric_limits<double>::quiet_NaN();
}

void AudioAssetTool::exportPiece(const QString &source, double start, double length, const QString &target)
{
    // -ss and -t before the input cut by seeking, so a late piece does not decode all before it.
    QStringList arguments = ffmpegHead();
    arguments << QStringLiteral("-ss") << audioToolSeconds(start) << QStringLiteral("-t") << audioToolSeconds(length)
              << audioToolInput(source) << m4aOutput(target);
    runAudioTool(QStringLiteral("ffmpeg"), arguments);
}

void AudioAssetTool::convertToM4A(const QString &source, const QString &target, std::chrono::milliseconds limit)
{
    QStringList arguments = ffmpegHead();
    arguments << audioToolInput(source) << m4aOutput(target);
    runAudioTool(QStringLiteral("ffmpeg"), arguments, limit);
}

QByteArray AudioAssetTool::decodePcm(const QString &source, int sampleRate)
{
    QStringList arguments = ffmpegHead();
    arguments << audioToolInput(source) << QStringLiteral("-vn") << QStringLiteral("-ac") << QStringLiteral("1")
              << QStringLiteral("-ar") << QString::number(sampleRate) << QStringLiteral("-f") << QStringLiteral("s16le")
              << QStringLiteral("pipe:1");
    return runAudioTool(QStringLiteral("ffmpeg"), arguments).output;
}
