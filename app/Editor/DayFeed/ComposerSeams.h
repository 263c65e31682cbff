#pragma once

#include "Editor/DayFeed/RecordingController.h"
#include "Editor/DayFeed/WritingAssistant.h"

#include <functional>

// The services the composer uses from subsystems built elsewhere. Each may be absent:
// without a recording controller the record button is hidden, without a writing assistant
// the AI button is. The application registers the real ones at start-up; tests pass fakes
// to the composer directly.
struct ComposerSeams {
    // Makes the composer's one recording controller (owned by the composer).
    using RecordingControllerFactory = std::function<RecordingController *(QObject *parent)>;

    RecordingControllerFactory recordingController;
    WritingAssistantFactory writingAssistant;

    // What the application registered; empty until it does.
    static ComposerSeams registered();
    static void registerRecordingController(RecordingControllerFactory factory);
    static void registerWritingAssistant(WritingAssistantFactory factory);
};
