#pragma once

#include <QProcess>
#include <QString>

// One second of a 440 Hz tone in AAC inside an MPEG transport stream, made with ffmpeg: a
// real recording that a crafted playlist can point at.
inline bool writeToneTransportStream(const QString &path)
{
    return QProcess::execute(QStringLiteral("ffmpeg"),
                             {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=f=440:d=1", "-c:a", "aac", "-f",
                              "mpegts", "-y", path})
        == 0;
}
