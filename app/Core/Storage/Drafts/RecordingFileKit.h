#pragma once

#include <QString>
#include <QStringList>

// The files of one voice recording in the drafts' recordings folder. A recording is
// captured into a Matroska file ("voice_<UUID>.mkv"), which stays readable up to shortly
// before the end when the process dies mid-recording, and kept once finished as its M4A
// ("voice_<UUID>.m4a"). A draft names a recording by either file; both stand for the same
// recording, and its copy in a day folder is named after the M4A.
namespace RecordingFileKit {

// The extension of a capture: "mkv".
QString captureExtension();
// Whether `fileName` is a name the recorder gives a recording: "voice_", an identifier of
// letters, digits and "-" (a UUID, or a shorter one of an earlier build), then ".mkv" or
// ".m4a". Such a name holds no separator and no "..".
bool isRecordingName(const QString &fileName);
// The M4A the recording is kept as: the same folder and name with the extension "m4a" (the
// path itself for an M4A).
QString m4aPath(const QString &recordingPath);
// The capture it is made from: the same folder and name with the extension "mkv" (the path
// itself for a capture).
QString capturePath(const QString &recordingPath);
// Every file the recording may have: the path itself, then its other form (the M4A of a
// capture, the capture of an M4A).
QStringList forms(const QString &recordingPath);

} // namespace RecordingFileKit
