/*
 * Tests the queue that runs the jobs for one data root one at a time on a thread of its own and
 * hands results and exceptions back to the waiting caller. Different spellings of a root lead to
 * the same coordinator and so share its queue and its frozen state. Once frozen, it refuses
 * write() and writeBeside() with a maintenance error, while exclusive() goes on working. The tests
 * with several threads order their steps by semaphores and the number of pending jobs, not by
 * sleeping. No test here lifts a freeze, so those that need a coordinator use a temporary root of
 * their own.
 */
#include "Core/Storage/DataWriteCoordinator.h"

#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using WriteError = DataWriteCoordinator::WriteError;

// Spins (yielding) until `condition` holds: the queue's own state is the signal, no timers.
template <typename Condition>
void waitUntil(Condition condition)
{
    // There is no time limit, so the condition must come true in the end. Yielding gives way to
    // the threads that are to make it true.
    while (!condition())
        std::this_thread::yield();
}

TEST(DataWriteCoordinator, OneCoordinatorPerCanonicalRoot)
{
    TempRoot temp;
    QDir(temp.path()).mkpath(QStringLiteral("root/sub"));
    QDir(temp.path()).mkpath(QStringLiteral("other"));
    ASSERT_TRUE(QFile::link(temp.filePath(QStringLiteral("root")), temp.filePath(QStringLiteral("link"))));
    const QString root = temp.filePath(QStringLiteral("root"));
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(root);

    for (const QString &spelling : {root + QStringLiteral("/"), root + QStringLiteral("/."),
                                    root + QStringLiteral("/sub/.."), temp.filePath(QStringLiteral("link")),
                                    temp.filePath(QStringLiteral("link/sub/../"))}) {
        // Addresses are compared because it takes the very same object, not an equal one, to keep
        // all writers in one queue.
        EXPECT_EQ(&DataWriteCoordinator::shared(spelling), &coordinator) << spelling.toStdString();
    }
    EXPECT_NE(&DataWriteCoordinator::shared(temp.filePath(QStringLiteral("other"))), &coordinator);

    // A root that does not exist yet keeps its coordinator once it is created.
    const QString future = temp.filePath(QStringLiteral("future"));
    // Asked for with a trailing slash while the folder is missing and without one when it exists.
    // Both must lead to the same key, or stores made before and after the creation would write
    // through two queues at once.
    DataWriteCoordinator &early = DataWriteCoordinator::shared(future + QStringLiteral("/"));
    QDir().mkpath(future);
    EXPECT_EQ(&DataWriteCoordinator::shared(future), &early);
}

TEST(DataWriteCoordinator, RunsJobsOnItsOwnThreadAndHandsBackResultsAndErrors)
{
    TempRoot temp;
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(temp.path());

    // Set on the thread of the queue and read here without a lock, which works because write()
    // returns after the job has ended.
    QThread *jobThread = nullptr;
    auto moved = coordinator.write([&] {
        jobThread = QThread::currentThread();
        EXPECT_TRUE(coordinator.isOnQueue());
        // A unique_ptr cannot be copied, so this compiles only if the result is moved all the way
        // back to the caller.
        return std::make_unique<int>(42);
    });
    EXPECT_EQ(*moved, 42);
    EXPECT_NE(jobThread, QThread::currentThread());
    EXPECT_FALSE(coordinator.isOnQueue());

    try {
        // Thrown on the thread of the queue and caught on this one, with its type and kind kept.
        coordinator.write([]() -> int { throw WriteError::conflict(); });
        FAIL() << "the job's error must reach the caller";
    } catch (const WriteError &error) {
        EXPECT_EQ(error.kind(), WriteError::Kind::conflict);
    }
    EXPECT_THROW(coordinator.exclusive([] { throw std::runtime_error("disk"); }), std::runtime_error);
    // The failure leaves no trace: the next job runs normally.
    EXPECT_EQ(coordinator.write([] { return QStringLiteral("next"); }), QStringLiteral("next"));
}

TEST(DataWriteCoordinator, NestedCallsRunInlineBeforeTheOuterJobGoesOn)
{
    TempRoot temp;
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(temp.path());
    // Another path to the same root, as a second store would take it.
    DataWriteCoordinator &sameRoot = DataWriteCoordinator::shared(temp.path() + QStringLiteral("/."));

    QStringList steps;
    coordinator.write([&] {
        steps << QStringLiteral("outer");
        // If the inner calls were queued, they would wait for the outer job while it waits for
        // them, and the test would hang. Run inline, they pass their 7 back into the last step.
        const int inner = sameRoot.write([&] {
            steps << QStringLiteral("inner write");
            return sameRoot.exclusive([&] {
                steps << QStringLiteral("inner exclusive");
                return 7;
            });
        });
        steps << QStringLiteral("outer again %1").arg(inner);
    });
    EXPECT_EQ(steps, QStringList({QStringLiteral("outer"), QStringLiteral("inner write"),
                                  QStringLiteral("inner exclusive"), QStringLiteral("outer again 7")}));
}

TEST(DataWriteCoordinator, JobsFromManyThreadsNeverOverlap)
{
    TempRoot temp;
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(temp.path());
    int counter = 0; // deliberately unguarded: only the queue keeps it consistent
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                coordinator.write([&] {
                    // fetch_add returns the value before the addition: 0 if this job is alone,
                    // more if another one is between its addition and its subtraction.
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    ++counter;
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // 8 threads with 200 jobs each. Overlapping increments of the plain int could get lost and
    // leave less.
    EXPECT_EQ(counter, 1600);
    EXPECT_FALSE(overlapped);
}

TEST(DataWriteCoordinator, FrozenCoordinatorRefusesWritesButStillRunsExclusiveWork)
{
    TempRoot temp;
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(temp.path());
    EXPECT_FALSE(coordinator.isFrozen());
    coordinator.freeze();
    EXPECT_TRUE(coordinator.isFrozen());

    // Shows that the refusal comes before the job is run, not after it.
    bool entered = false;
    try {
        coordinator.write([&] { entered = true; });
        FAIL() << "a frozen coordinator must refuse writes";
    } catch (const WriteError &error) {
        EXPECT_EQ(error.kind(), WriteError::Kind::maintenance);
    }
    EXPECT_FALSE(entered);
    // The freeze does not apply to exclusive(), which still runs its job and returns the result.
    EXPECT_EQ(coordinator.exclusive([] { return 5; }), 5);
    // Freezing twice is allowed and changes nothing.
    EXPECT_NO_THROW(coordinator.freeze());
    EXPECT_TRUE(coordinator.isFrozen());
    // Every store on the root sees it, whatever spelling it uses.
    EXPECT_TRUE(DataWriteCoordinator::shared(temp.path() + QStringLiteral("/")).isFrozen());
}

TEST(DataWriteCoordinator, FreezeWaitsForEarlierJobsAndFailsJobsStillWaiting)
{
    TempRoot temp;
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(temp.path());
    QSemaphore started;
    QSemaphore release;
    std::atomic<bool> earlierFinished{false};

    std::thread earlier([&] {
        coordinator.write([&] {
            started.release();
            release.acquire();
            earlierFinished = true;
        });
    });
    // From here the earlier job occupies the queue until release is signalled, so whatever is
    // submitted now has to wait.
    started.acquire();

    std::atomic<bool> freezeReturned{false};
    std::thread freezer([&] {
        coordinator.freeze();
        EXPECT_TRUE(earlierFinished) << "freeze() returned before the earlier write finished";
        freezeReturned = true;
    });
    // The running job is not counted, so 1 stands for the waiting freeze. Without this step the
    // next write could get ahead of the freeze and succeed.
    waitUntil([&] { return coordinator.pendingJobs() == 1; });

    // Submitted before the freeze has run, but starts after it: it fails.
    std::atomic<bool> waitingBodyRan{false};
    std::atomic<bool> waitingFailed{false};
    std::thread waiting([&] {
        try {
            coordinator.write([&] { waitingBodyRan = true; });
        } catch (const WriteError &error) {
            waitingFailed = error.kind() == WriteError::Kind::maintenance;
        }
    });
    // The freeze and the write behind it. This makes sure that the write was submitted while the
    // coordinator was not yet frozen; otherwise the test would merely repeat the refusal of a late
    // write.
    waitUntil([&] { return coordinator.pendingJobs() == 2; });
    EXPECT_FALSE(freezeReturned);

    // Sets off the whole chain: the earlier job ends, the freeze takes effect and the waiting
    // write is refused. The joins come before the checks so that all three outcomes are settled.
    release.release();
    earlier.join();
    freezer.join();
    waiting.join();
    EXPECT_TRUE(earlierFinished);
    EXPECT_TRUE(freezeReturned);
    EXPECT_TRUE(waitingFailed);
    EXPECT_FALSE(waitingBodyRan);
}

TEST(DataWriteCoordinator, FreezingFromAJobTakesEffectAtOnce)
{
    TempRoot temp;
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(temp.path());
    bool nestedRan = false;
    coordinator.write([&] {
        // Called from a job, freeze() cannot wait for the running job, which is its own caller.
        // The outer job still ends normally, but a nested write is refused although the outer one
        // was let in before.
        coordinator.freeze();
        EXPECT_THROW(coordinator.write([&] { nestedRan = true; }), WriteError);
    });
    EXPECT_FALSE(nestedRan);
}

TEST(DataWriteCoordinator, SideWritesRunWhileAJobHoldsTheQueueAndStopOnceFrozen)
{
    TempRoot temp;
    DataWriteCoordinator &coordinator = DataWriteCoordinator::shared(temp.path());
    QSemaphore started;
    QSemaphore release;
    std::thread holder([&] {
        coordinator.write([&] {
            started.release();
            release.acquire();
        });
    });
    started.acquire();

    // The job still holds the queue: a side write that waited for it would never return.
    EXPECT_EQ(coordinator.writeBeside([&] {
        // The side write does not run as a job of the queue, which is why it can go ahead while
        // the holder blocks that queue.
        EXPECT_FALSE(coordinator.isOnQueue());
        return 7;
    }),
              7);
    // A side write made inside the hold must get through instead of waiting for that hold to end.
    EXPECT_EQ(coordinator.holdingSideWrites([&] { return coordinator.writeBeside([] { return 8; }); }), 8);
    // The holder has to finish before the freeze below, since freeze() waits for the running job
    // and would otherwise never return.
    release.release();
    holder.join();

    coordinator.freeze();
    bool ran = false;
    try {
        coordinator.writeBeside([&] { ran = true; });
        FAIL() << "a frozen coordinator must refuse side writes";
    } catch (const WriteError &error) {
        EXPECT_EQ(error.kind(), WriteError::Kind::maintenance);
    }
    EXPECT_FALSE(ran);
}

TEST(DataWriteCoordinator, ErrorTextsAreTheUsersOwn)
{
    const struct {
        WriteError error;
        WriteError::Kind kind;
        const char *text;
    } cases[] = {
        {WriteError::maintenance(), WriteError::Kind::maintenance,
         "数据恢复维护中，请重启 Zavelo 后继续。未提交的内容仍保留在编辑器中。"},
        {WriteError::missingMemo(), WriteError::Kind::missingMemo,
         "这条笔记已被删除或移动，未覆盖磁盘。请保留草稿并重新打开笔记。"},
        {WriteError::identityChanged(), WriteError::Kind::identityChanged,
         "此位置已属于另一条笔记，已阻止覆盖。请重新打开原笔记。"},
        {WriteError::conflict(), WriteError::Kind::conflict,
         "笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.message(), QString::fromUtf8(c.text));
        // what() carries the same text as message(), as UTF-8 bytes.
        EXPECT_STREQ(c.error.what(), c.text);
    }
    // Errors made separately compare equal when they are of the same kind.
    EXPECT_EQ(WriteError::conflict(), WriteError::conflict());
    EXPECT_FALSE(WriteError::conflict() == WriteError::missingMemo());
}

} // namespace
