#pragma once

#include "Editor/Recording/VoiceRecordingController.h"

// Registers the voice recording controller as the one the composer and the focus editor
// make: each gets its own microphone recorder, its 1-second timer on the main thread, and a
// transcriber from `transcribers` for every stopped recording.
namespace RecordingControllerSeam {
void install(VoiceRecordingController::TranscriberFactory transcribers);
} // namespace RecordingControllerSeam
