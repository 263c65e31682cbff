#pragma once

#include <QFuture>
#include <QString>
#include <optional>

// Records one voice memo at a time into a new capture file, "voice_<UUID>.mkv"
// (RecordingFileKit: a form that stays readable when the process ends mid-recording; the
// recording controller makes its M4A once it is stopped). Callers wait for each operation
// before the next; the order is start, any number of pause/resume pairs, then one stop or
// cancel. Use it from one thread (the main thread): every future settles on that thread.
// Failures are RecorderError, or FileError when the folder cannot be made.
//
// Destroy a recorder only while it is idle: an owner that goes away sooner hands it to
// RecorderHandOff, which winds it down from the event loop.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    // Creates `directory` with its parents (none: a private folder of this user under the
    // temporary folder) and starts recording; finishes with the new file's path once sound
    // is being written. Fails with alreadyRecording while a recording is held, and with
    // setupFailed when no input works (the held state is then unchanged or idle).
    virtual QFuture<QString> startRecording(const std::optional<QString> &directory) = 0;
    // notRecording when idle.
    virtual QFuture<void> pauseRecording() = 0;
    // notRecording when idle; setupFailed("无法继续录音") when recording does not go on.
    virtual QFuture<void> resumeRecording() = 0;
    // Finishes with the path once the file is complete and readable; notRecording when idle.
    virtual QFuture<QString> stopRecording() = 0;
    // Stops and deletes the file; nothing when idle; never fails.
    virtual QFuture<void> cancelRecording() = 0;

    // True from a successful start until stop or cancel.
    virtual bool isHoldingRecording() const = 0;
    // True while nothing is held, started or still being stopped.
    virtual bool isIdle() const = 0;
    // Ends whatever the recorder still does, for an owner that is gone: a held recording is
    // stopped and its file kept, a start under way is cancelled, a stop or cancel under way
    // goes on. Finishes once the recorder is idle; never fails.
    virtual QFuture<void> windDown() = 0;
};
