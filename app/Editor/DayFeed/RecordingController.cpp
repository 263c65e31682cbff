#include "Editor/DayFeed/RecordingController.h"

#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Editor/DayFeed/RecordingTakeBacks.h"

#include <algorithm>

RecordingController::RecordingController(QObject *parent) : QObject(parent) {}

RecordingController::~RecordingController()
{
    // A conversion still running goes on for whichever owner asks next.
    for (const TakeBack &takeBack : std::as_const(m_takeBacks))
        RecordingTakeBacks::shared().leave(takeBack.path);
}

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
    // Two conversions of one capture would each land a copy: the second under a new name
    // once a memo lists the first. Another owner's, or one this owner asked for before it was
    // closed and opened again, is joined.
    const QString recording = RecordingFileKit::m4aPath(path);
    if (const auto underWay = m_takeBacks.constFind(recording); underWay != m_takeBacks.cend())
        return underWay->made;
    QFuture<LeftRecording> made =
        RecordingTakeBacks::shared().join(path, [this, path] { return recoverRecording(path); });
    m_takeBacks.insert(recording, {path, made});
    Q_EMIT stateChanged();
    return made;
}

void RecordingController::takeBackEnded(const QString &path, bool settled)
{
    const auto ended = m_takeBacks.constFind(RecordingFileKit::m4aPath(path));
    const bool wasTakenBack = ended != m_takeBacks.cend();
    if (wasTakenBack) {
        RecordingTakeBacks::shared().leave(ended->path);
        m_takeBacks.erase(ended);
    }
    // A recording started meanwhile is the owner's draft's now.
    if (settled && activeDraftRecordingPath() == path)
        setActiveDraftRecordingPath(std::nullopt);
    if (wasTakenBack)
        Q_EMIT stateChanged();
}

QMap<QString, QFuture<RecordingController::LeftRecording>> RecordingController::takeBacksUnderWay() const
{
    QMap<QString, QFuture<LeftRecording>> made;
    for (const TakeBack &takeBack : m_takeBacks)
        made.insert(takeBack.path, takeBack.made);
    return made;
}

void RecordingController::discardCopies(const QStringList &storedNames)
{
    if (storedNames.isEmpty())
        return;
    for (const QString &name : storedNames)
        m_discardedCopies.insert(name);
    endWorkOnCopies(storedNames);
}

void RecordingController::endWorkOnCopies(const QStringList &) {}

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
    // Its copy went with the owner's discard: taken now, the name would list a trashed file.
    if (isDiscardedCopy(storedName))
        return;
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
