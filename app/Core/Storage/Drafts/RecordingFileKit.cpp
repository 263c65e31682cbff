#include "Core/Storage/Drafts/RecordingFileKit.h"

#include "Core/Extensions/PathKit.h"

namespace RecordingFileKit {

QString captureExtension()
{
    return QStringLiteral("mkv");
}

QString m4aPath(const QString &recordingPath)
{
    return PathKit::deletingPathExtension(recordingPath) + QStringLiteral(".m4a");
}

QStringList forms(const QString &recordingPath)
{
    const QString m4a = m4aPath(recordingPath);
    if (m4a == recordingPath)
        return {recordingPath};
    return {recordingPath, m4a};
}

} // namespace RecordingFileKit
