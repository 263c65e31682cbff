#pragma once

#include "Editor/DayFeed/RecordingController.h"

#include <QFuture>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class ScratchClaim;

// The take-backs of left recordings under way in the process: one per recording, whichever
// owner asks for it (the composer, a memo's focus editor opened, closed and opened again
// while a long capture is converted), so one conversion writes one M4A and its outcome
// reaches the owner that asks last. Each owner that asks joins it and leaves once its own
// take-back has ended or it goes. A take-back stays while its conversion runs, owned or not;
// one that ended with no owner left is begun anew by the next that asks, which takes the M4A
// made as it is. The recording's files are claimed against the start-up sweep meanwhile.
// Main thread only.
class RecordingTakeBacks {
public:
    using LeftRecording = RecordingController::LeftRecording;

    static RecordingTakeBacks &shared();

    // The take-back of the recording `path` names (either of its files): the one under way,
    // else the one `start` begins. The caller leaves it once done with it.
    QFuture<LeftRecording> join(const QString &path, const std::function<QFuture<LeftRecording>()> &start);
    void leave(const QString &path);

private:
    struct TakeBack {
        QFuture<LeftRecording> made;
        std::shared_ptr<ScratchClaim> claim;
        int owners = 0;
    };
    // By the recording's M4A.
    QMap<QString, TakeBack> m_takeBacks;
};
