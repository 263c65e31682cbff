#include "Editor/DayFeed/RecordingTakeBacks.h"

#include "Core/Extensions/PathKit.h"
#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Core/Storage/ScratchClaim.h"

RecordingTakeBacks &RecordingTakeBacks::shared()
{
    // Kept for the process: an owner's teardown never waits for it.
    static auto *takeBacks = new RecordingTakeBacks;
    return *takeBacks;
}

QFuture<RecordingTakeBacks::LeftRecording>
RecordingTakeBacks::join(const QString &path, const std::function<QFuture<LeftRecording>()> &start)
{
    const QString recording = RecordingFileKit::m4aPath(path);
    const auto found = m_takeBacks.find(recording);
    if (found != m_takeBacks.end() && (found->owners > 0 || !found->made.isFinished())) {
        ++found->owners;
        return found->made;
    }
    QFuture<LeftRecording> made = start();
    m_takeBacks.insert(recording, {made, std::make_shared<ScratchClaim>(PathKit::lastPathComponent(path)), 1});
    return made;
}

void RecordingTakeBacks::leave(const QString &path)
{
    const auto found = m_takeBacks.find(RecordingFileKit::m4aPath(path));
    if (found == m_takeBacks.end())
        return;
    // A conversion still running is joined by the next owner that asks.
    if (--found->owners == 0 && found->made.isFinished())
        m_takeBacks.erase(found);
}
