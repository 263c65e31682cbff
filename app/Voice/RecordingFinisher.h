#pragma once

#include <QString>
#include <optional>

// Makes the M4A a voice recording is kept as (RecordingFileKit) from what its recorder
// left in the recordings folder: the Matroska capture, finished or cut short when the
// process ended mid-recording, converted with ffmpeg to AAC in M4A. An M4A made before (the
// process ended before the recording was imported) is taken as it is once it plays. The
// capture stays until the recording is discarded, so an M4A a power loss left empty is
// made again. Blocks while the tools run: call it off the main thread.
class RecordingFinisher {
public:
    // The path of the recording's M4A; nothing when no file of the recording is left.
    // Throws RecorderError::unplayable() when what is left holds no playable sound (it
    // stays, for the caller to discard); AudioAssetTool::Error when a tool failed otherwise,
    // and CancellationError when stopped: the files stay as they were, for another try.
    static std::optional<QString> finish(const QString &recordingPath);

    // Removes every file of the recording; one that cannot be removed stays.
    static void discard(const QString &recordingPath);
};
