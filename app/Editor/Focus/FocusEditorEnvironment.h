#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Drafts/DraftStore.h"

#include <QObject>
#include <functional>

class AudioPlaybackEngine;
class RecordingController;

// What the focus editor takes from the application besides the card's request: the
// timers of its debounces, the draft store of the data root, the audio player, the maker
// of its one recording controller (none: no recording card) and the way the application
// quits (none: Ctrl+Q does nothing in the editor).
struct FocusEditorEnvironment {
    using RecordingControllerFactory = std::function<RecordingController *(QObject *parent)>;

    explicit FocusEditorEnvironment(DraftStore store) : draftStore(std::move(store)) {}

    TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler();
    DraftStore draftStore;
    // Not owned; the shared engine when null.
    AudioPlaybackEngine *playbackEngine = nullptr;
    RecordingControllerFactory recordingController;
    std::function<void()> quitApplication;
};
