/*
 * Gives the composer seams a factory that builds a fresh recording controller on each call, so no
 * microphone recorder is created at installation time.
 */
#include "Window/RecordingControllerSeam.h"

#include "Editor/DayFeed/ComposerSeams.h"
#include "Voice/MicrophoneRecorder.h"

void RecordingControllerSeam::install(VoiceRecordingController::TranscriberFactory transcribers)
{
    // Captured by value: the factory runs long after install() has returned and its argument is
    // gone.
    ComposerSeams::registerRecordingController([transcribers](QObject *parent) -> RecordingController * {
        return new VoiceRecordingController(std::make_unique<MicrophoneRecorder>(), transcribers,
                                            TimerKit::mainThreadScheduler(),
                                            VoiceRecordingController::systemSteadyClock(),
                                            VoiceRecordingController::FileWork::standard(), parent);
    });
}
