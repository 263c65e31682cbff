#include "Voice/RecorderHandOff.h"

#include "Core/Concurrency/Background.h"
#include "Voice/AudioRecorder.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

RecorderHandOff &RecorderHandOff::shared()
{
    // Never destroyed: a recorder still winding down at the process's exit stays with it.
    static RecorderHandOff *const handOff = new RecorderHandOff;
    return *handOff;
}

void RecorderHandOff::take(std::unique_ptr<AudioRecorder> recorder)
{
    if (!recorder)
        return;
    AudioRecorder *taken = recorder.get();
    m_recorders.push_back(std::move(recorder));
    // From the event loop, never inside the teardown that handed it over.
    QMetaObject::invokeMethod(
        this,
        [this, taken] {
            // Deleted through the event loop too, never inside the recorder's own answer.
            Background::thenLater(taken->windDown(), this, [this, taken](QFuture<void>) { release(taken); });
        },
        Qt::QueuedConnection);
}

void RecorderHandOff::release(AudioRecorder *recorder)
{
    std::erase_if(m_recorders, [recorder](const std::unique_ptr<AudioRecorder> &kept) { return kept.get() == recorder; });
    if (m_recorders.empty())
        Q_EMIT allFinished();
}

void RecorderHandOff::finishAll(std::chrono::milliseconds bound)
{
    if (m_recorders.empty())
        return;
    QEventLoop loop;
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    connect(this, &RecorderHandOff::allFinished, &loop, &QEventLoop::quit);
    loop.exec();
}
