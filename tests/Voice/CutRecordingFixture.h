#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Recordings as a kill -9 left them, made by the application's recorder (Qt 6.4 over
// GStreamer on Debian 12) from speech played into the test sound server:
// - cut-capture.mkv: the Matroska capture (Opus), killed 1.2 s after its first sound; about a
//   second of it plays;
// - cut-mpeg4.m4a: the first 2 KB of an MPEG-4 recording (the recorder's earlier form) killed
//   the same way, without the index it writes only when stopped: nothing of it plays.
namespace CutRecording {

inline QByteArray bytesOf(const char *name)
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/Voice/fixtures/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray capture()
{
    return bytesOf("cut-capture.mkv");
}

// The capture's header alone: killed before its first sound was written.
inline QByteArray captureBeforeItsFirstSound()
{
    return capture().left(445);
}

inline QByteArray mpeg4WithoutIndex()
{
    return bytesOf("cut-mpeg4.m4a");
}

} // namespace CutRecording
