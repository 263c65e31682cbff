#pragma once

#include "Editor/DayFeed/RecordingController.h"

// A recorder whose state the test sets.
class FakeRecordingController : public RecordingController {
public:
    using RecordingController::RecordingController;

    bool recording = false;
    bool starting = false;
    bool paused = false;
    bool transcribing = false;
    std::optional<QString> path;
    int pauses = 0;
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
    void pauseRecording() override { ++pauses; }
    void resumeRecording() override {}
    void finishRecordingRequest() override {}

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
