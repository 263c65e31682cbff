#include "Editor/DayFeed/RecordingController.h"

#include <algorithm>

RecordingController::RecordingController(QObject *parent) : QObject(parent) {}

RecordingController::~RecordingController() = default;

void RecordingController::toggleRecordingPause()
{
    if (isRecordingPaused())
        resumeRecording();
    else
        pauseRecording();
}

QString RecordingController::LeftRecording::unplayableMessage()
{
    return QStringLiteral("上次未完成的录音已损坏，无法恢复");
}

void RecordingController::forgetDraftRecordingPath(const QString &path)
{
    if (activeDraftRecordingPath() == path)
        setActiveDraftRecordingPath(std::nullopt);
}

QString RecordingController::formatRecordingTime(int seconds)
{
    const int whole = std::max(0, seconds);
    return QString::asprintf("%d:%02d", whole / 60, whole % 60);
}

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
