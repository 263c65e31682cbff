#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <vector>

class AudioRecorder;

// Takes the recorder of an owner that goes away while the recorder is not idle (the focus
// editor closed mid-recording, the window torn down at quit). The owner's teardown must not
// stop it itself: stopping Qt's recorder can turn the event loop, which would run the
// deletions that teardown has queued, the owner's own window among them. The hand-off
// winds the recorder down from the event loop instead (a recording is stopped and its file
// kept, which the owner's draft names; a start is cancelled) and deletes it once idle.
// Main thread only.
class RecorderHandOff : public QObject {
    Q_OBJECT
public:
    // How long the end of the process waits for recorders still winding down: well within
    // the quit's deadline, which also covers the drafts written before.
    static constexpr std::chrono::milliseconds quitBound{2000};

    static RecorderHandOff &shared();

    void take(std::unique_ptr<AudioRecorder> recorder);
    // How many recorders taken are not yet wound down and deleted.
    int pending() const { return int(m_recorders.size()); }
    // For the end of the process, once the window is gone: turns the event loop until every
    // recorder taken is wound down and deleted, or `bound` has passed. One still winding down
    // then is left to the process's exit, its file as far as it was written.
    void finishAll(std::chrono::milliseconds bound = quitBound);

Q_SIGNALS:
    void allFinished();

private:
    RecorderHandOff() = default;
    void release(AudioRecorder *recorder);

    std::vector<std::unique_ptr<AudioRecorder>> m_recorders;
};
