#include "Editor/DayFeed/RecordingController.h"

RecordingController::RecordingController(QObject *parent) : QObject(parent) {}

RecordingController::~RecordingController() = default;

void RecordingController::transcriptReady(const QString &storedName, const std::optional<AudioTranscript> &transcript,
                                          const QString &text) const
{
    if (m_onTranscriptReady)
        m_onTranscriptReady(storedName, transcript, text);
}

void RecordingController::reportError(const QString &message) const
{
    if (m_onError)
        m_onError(message);
}

void RecordingController::draftSaved() const
{
    if (m_onDraftSaved)
        m_onDraftSaved();
}
