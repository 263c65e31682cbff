/*
 * Derives the paths of a recording's two files from either one by swapping the extension, without
 * looking at the disk.
 */
#include "Core/Storage/Drafts/RecordingFileKit.h"

#include "Core/Extensions/PathKit.h"

#include <QRegularExpression>

namespace RecordingFileKit {

QString captureExtension()
{
    return QStringLiteral("mkv");
}

bool isRecordingName(const QString &fileName)
{
    // Anchored, so the whole name must match: "voice_a1.mkv" passes, while "voice_.mkv" and
    // "voice_a1.mkv.tmp" do not.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("voice_[0-9A-Za-z-]{1,64}\\.(mkv|m4a)")));
    return pattern.match(fileName).hasMatch();
}

QString m4aPath(const QString &recordingPath)
{
    return PathKit::deletingPathExtension(recordingPath) + QStringLiteral(".m4a");
}

QString capturePath(const QString &recordingPath)
{
    return PathKit::deletingPathExtension(recordingPath) + QLatin1Char('.') + captureExtension();
}

QStringList forms(const QString &recordingPath)
{
    const QString m4a = m4aPath(recordingPath);
    // An M4A path equals its own m4aPath(), so its other form is the capture.
    return {recordingPath, m4a == recordingPath ? capturePath(recordingPath) : m4a};
}

} // namespace RecordingFileKit
