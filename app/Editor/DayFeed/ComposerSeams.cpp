/*
 * Keeps the registered factories in one process-wide object. Registering again replaces the
 * earlier factory, and registered() returns a copy that later registrations do not change.
 */
#include "Editor/DayFeed/ComposerSeams.h"

namespace {

ComposerSeams &registry()
{
    static ComposerSeams seams;
    return seams;
}

} // namespace

ComposerSeams ComposerSeams::registered()
{
    return registry();
}

void ComposerSeams::registerRecordingController(RecordingControllerFactory factory)
{
    registry().recordingController = std::move(factory);
}

void ComposerSeams::registerWritingAssistant(WritingAssistantFactory factory)
{
    registry().writingAssistant = std::move(factory);
}
