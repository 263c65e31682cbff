#pragma once

#include "Core/MemoRowKey.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "support/DayViewModelFixture.h"
#include "support/ManualScheduler.h"

#include <chrono>
#include <memory>

// A feed controller over the fixture's view model, on a scheduler the test moves and a
// clock that reads the fixture's day.
class DayFeedTest : public DayViewModelTest {
protected:
    ManualScheduler timers;
    QDateTime now{today, QTime(15, 30, 12)};
    std::shared_ptr<ManualExecutor> exportQueue = std::make_shared<ManualExecutor>();

    DayFeedController::Setup setup()
    {
        DayFeedController::Setup result;
        result.model = model.get();
        result.scheduler = timers.scheduler();
        result.now = [this] { return now; };
        result.exportExecutor = exportQueue;
        return result;
    }

    // Lets the model's jobs run and the feed take their outcome; a send goes on once the
    // drafts' line has written the draft naming it.
    void settleFeed()
    {
        for (int i = 0; i < 3; ++i) {
            DraftWriteQueue::shared().run(paths.rootPath(), [] {});
            settle();
            timers.advance(std::chrono::milliseconds(0));
        }
    }

    void loadAll()
    {
        model->loadAllMemos();
        settleFeed();
    }

    // `count` memos, three a day from today backwards, the newest first in the timeline.
    void putMany(int count, const QList<int> &pinnedIndexes = {})
    {
        for (int i = 0; i < count; ++i) {
            Memo memo = StorageTestKit::memo(3 - i % 3, QStringLiteral("memo %1").arg(i));
            memo.time = QStringLiteral("09:30");
            memo.pinned = pinnedIndexes.contains(i);
            put(today.addDays(-i / 3), memo);
        }
    }

    static QString key(const QDate &day, int seqNumber) { return MemoRowKey::make(day, seqNumber); }
};
