#include "Editor/DayFeed/RecordingController.h"

#include "Core/Extensions/PathKit.h"
#include "Core/Storage/ScratchClaim.h"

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

QString RecordingController::takeBackBusyMessage()
{
    return QStringLiteral("正在恢复上次未完成的录音，请稍候再录音。");
}

QFuture<RecordingController::LeftRecording> RecordingController::takeBackRecording(const QString &path)
{
    QFuture<LeftRecording> made = recoverRecording(path);
    m_takeBacks.insert(path, {made, std::make_shared<ScratchClaim>(PathKit::lastPathComponent(path))});
    Q_EMIT stateChanged();
    return made;
}

void RecordingController::takeBackEnded(const QString &path, bool settled)
{
    const bool wasTakenBack = m_takeBacks.remove(path) > 0;
    // A recording started meanwhile is the owner's draft's now.
    if (settled && activeDraftRecordingPath() == path)
        setActiveDraftRecordingPath(std::nullopt);
    if (wasTakenBack)
        Q_EMIT stateChanged();
}

QMap<QString, QFuture<RecordingController::LeftRecording>> RecordingController::takeBacksUnderWay() const
{
    QMap<QString, QFuture<LeftRecording>> made;
    for (auto it = m_takeBacks.cbegin(); it != m_takeBacks.cend(); ++it)
        made.insert(it.key(), it.value().made);
    return made;
}

QString RecordingController::formatRecordingTime(int seconds)
{
    const int whole = std::max(0, seconds);
    return QString::asprintf("%d:%02d", whole / 60, whole % 60);
}

QString RecordingController::startingText()
{
    return QStringLiteral("正在启动麦克风…");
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
