#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Voice/MicrophoneRecorder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

// Spoken test audio made with espeak-ng and sox, and the pocketsphinx English acoustic
// model with a small language model and dictionary of the words the tests speak.
namespace SpokenAudio {

inline const QString acousticModel = QStringLiteral("/usr/share/pocketsphinx/model/en-us/en-us");

// A recorder on the test sound server. A capture that works hears within about two seconds
// even in this sanitizer build on two busy cores, yet Qt's capture now and then stays silent
// for good, several in a row at times: each attempt waits 10 s and a start tries up to ten
// fresh captures, so a run of silent ones cannot fail a test.
inline MicrophoneRecorder::Timeouts patientTimeouts()
{
    MicrophoneRecorder::Timeouts timeouts;
    timeouts.start = std::chrono::seconds(10);
    timeouts.startAttempts = 10;
    timeouts.stop = std::chrono::seconds(30);
    return timeouts;
}

inline std::unique_ptr<MicrophoneRecorder> patientMicrophoneRecorder()
{
    return std::make_unique<MicrophoneRecorder>(nullptr, patientTimeouts(), TimerKit::mainThreadScheduler());
}

// How long a test waits for a recorder's answer: longer than the patient recorder's start.
inline constexpr int recorderAnswerMilliseconds = 120'000;

// Runs a test tool to its end: what it wrote to its standard output, or nothing (with the
// reason added to the test) when it fails.
inline std::optional<QByteArray> toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Runs a test tool to its end; false (with the reason added to the test) when it fails.
inline bool runTool(const QString &program, const QStringList &arguments)
{
    return toolOutput(program, arguments).has_value();
}

// The loudest sample of `path` once the ffmpeg audio filter `filter` has run over it, in dB
// of full scale (0 the loudest there is); nothing when ffmpeg cannot tell.
inline std::optional<double> peakDecibels(const QString &path, const QString &filter)
{
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
                  QStringLiteral("-af"), filter + QStringLiteral(",volumedetect"), QStringLiteral("-f"),
                  QStringLiteral("null"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return std::nullopt;
    static const QRegularExpression peak(QStringLiteral("max_volume: (-?[0-9.]+|-inf) dB"));
    const QRegularExpressionMatch match = peak.match(QString::fromUtf8(ffmpeg.readAllStandardError()));
    if (!match.hasMatch())
        return std::nullopt;
    if (match.captured(1) == QStringLiteral("-inf"))
        return -std::numeric_limits<double>::infinity();
    return match.captured(1).toDouble();
}

// `text` spoken by espeak-ng into a WAV file, at 140 words a minute: at its quicker default
// the English model loses the sentence's last words.
inline bool speak(const QString &text, const QString &wavPath)
{
    return runTool(QStringLiteral("espeak-ng"), {QStringLiteral("-s"), QStringLiteral("140"), QStringLiteral("-w"), wavPath, text});
}

// `clip` placed at each of `offsets` seconds into silence `length` seconds long (WAV).
inline bool place(const QString &clip, const QList<int> &offsets, double length, const QString &wavPath)
{
    QStringList arguments{QStringLiteral("-m")};
    for (const int offset : offsets) {
        const QString padded = wavPath + QStringLiteral(".%1.wav").arg(offset);
        if (!runTool(QStringLiteral("sox"), {clip, padded, QStringLiteral("pad"), QString::number(offset)}))
            return false;
        arguments << QStringLiteral("-v") << QStringLiteral("1") << padded;
    }
    arguments << wavPath << QStringLiteral("pad") << QStringLiteral("0") << QString::number(length)
              << QStringLiteral("trim") << QStringLiteral("0") << QString::number(length);
    return runTool(QStringLiteral("sox"), arguments);
}

// A model folder for the words of "hello world this is a test of speech recognition".
inline void writeModelFolder(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::link(acousticModel, folder + QStringLiteral("/en-us"));
    const QStringList words = QStringLiteral("hello world this is a test of speech recognition").split(QLatin1Char(' '));
    QFile dictionary(folder + QStringLiteral("/words.dict"));
    dictionary.open(QIODevice::WriteOnly);
    dictionary.write("hello HH AH L OW\nworld W ER L D\nthis DH IH S\nis IH Z\na AH\ntest T EH S T\nof AH V\n"
                     "speech S P IY CH\nrecognition R EH K AH G N IH SH AH N\n");
    // Every word follows the one before it in the sentence; the sentence may end after "world".
    QByteArray arpa = "\\data\\\nngram 1=" + QByteArray::number(words.size() + 2) + "\nngram 2="
                      + QByteArray::number(words.size() + 2) + "\n\n\\1-grams:\n-1.0 </s> 0\n-99 <s> -0.5\n";
    for (const QString &word : words)
        arpa += "-1.0 " + word.toUtf8() + " -0.5\n";
    arpa += "\n\\2-grams:\n-0.1 <s> hello\n";
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        arpa += "-0.1 " + words[i].toUtf8() + ' ' + words[i + 1].toUtf8() + '\n';
    arpa += "-0.3 world </s>\n-0.1 recognition </s>\n\n\\end\\\n";
    QFile language(folder + QStringLiteral("/words.lm"));
    language.open(QIODevice::WriteOnly);
    language.write(arpa);
}

} // namespace SpokenAudio
