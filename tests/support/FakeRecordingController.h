/*
 * Answers the recorder's queries from public fields that the test writes, while most commands do
 * nothing. Pausing and abandoning are only counted, and recoverRecording() gives a finished
 * future. The base members made available at the end let the test play the recorder's own part
 * towards its listeners.
 */
#pragma once

#include "Core/Storage/RootFiles.h"
#include "Editor/DayFeed/RecordingController.h"

#include <QFuture>
#include <functional>

// A recorder whose state the test sets.
class FakeRecordingController : public RecordingController {
public:
    using RecordingController::RecordingController;

    // What recoverRecording() answers: by default a file left at the path plays as it is.
    std::function<QFuture<LeftRecording>(const QString &path)> recovery;

    // Writing a field directly emits nothing; setRecording() is the way to change this one and
    // have listeners told.
    bool recording = false;
    bool starting = false;
    bool paused = false;
    bool transcribing = false;
    std::optional<QString> path;
    int pauses = 0;
    int abandons = 0;
    int seconds = 0;

    bool isRecording() const override { return recording; }
    bool isStartingRecording() const override { return starting; }
    bool isRecordingPaused() const override { return paused; }
    bool isTranscribing() const override { return transcribing; }
    std::optional<QString> transcriptionStatus() const override { return std::nullopt; }
    int recordingSeconds() const override { return seconds; }
    std::optional<QString> activeDraftRecordingPath() const override { return path; }
    void setActiveDraftRecordingPath(const std::optional<QString> &value) override { path = value; }
    void openRecordingPopover() override {}
    void stopRecordingAndTranscribe() override {}
    void cancelRecording() override {}
    // Counts the request but leaves paused as it is, so a test that needs the paused state sets
    // that field itself.
    void pauseRecording() override { ++pauses; }
    void resumeRecording() override {}
    void finishRecordingRequest() override {}
    void abandonRecordings() override { ++abandons; }
    QFuture<LeftRecording> recoverRecording(const QString &left) override
    {
        // A recovery function set by the test replaces the default answer entirely, and may return
        // a future that finishes later.
        if (recovery)
            return recovery(left);
        LeftRecording answer;
        // When nothing is found at the path, the answer stays a default LeftRecording without a
        // file path.
        if (RootFiles::kindAt(left)) {
            answer.state = LeftRecording::State::playable;
            answer.m4aPath = left;
        }
        return QtFuture::makeReadyFuture(answer);
    }

    void setRecording(bool value)
    {
        recording = value;
        Q_EMIT stateChanged();
    }

    // What the real recorder does with the composer's callbacks.
    using RecordingController::draftSaved;
    using RecordingController::onImportFile;
    using RecordingController::onRecordingsDir;
    using RecordingController::reportError;
    using RecordingController::transcriptReady;
};
