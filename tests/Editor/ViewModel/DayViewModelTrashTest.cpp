/*
 * Exercises the view model's trash operations from request to outcome: batch deletion, the single
 * undo offer, purging, and failures part way. A test starts an operation, checks what the model
 * reports while the job is still held in saveQueue, then calls settle() so that the job runs and
 * its outcome reaches the model. Afterwards the files on disk, the timeline, the trash entries,
 * the undo offer and the save state are compared, because all of them must tell the same story.
 */
#include "support/DayViewModelFixture.h"

namespace {

// Comes before the write error's own message whenever a trash operation fails, even when nothing
// was moved at all.
const QString partialFailure = QStringLiteral("回收站操作未全部完成，已刷新实际结果：");

} // namespace

// Five memos of today, "m1" to "m5", in the all-memos timeline.
class TrashTest : public DayViewModelTest {
public:
    void SetUp() override
    {
        // The times run from 09:01 to 09:05, so the timeline, newest first, reads m5 down to m1.
        for (int seq = 1; seq <= 5; ++seq)
            put(today, seq, QStringLiteral("m%1").arg(seq), QStringLiteral("09:0%1").arg(seq));
        model->setOnSavedSuccessfully([this] { ++savedHookCalls; });
        model->loadAllMemos();
        settle();
    }

    // Takes the memos as the model shows them at the moment of the call, so a request built before
    // an outside change keeps the old content.
    QList<TrashManager::DatedMemo> items(const QList<int> &seqNumbers) const
    {
        QList<TrashManager::DatedMemo> result;
        for (const int seq : seqNumbers)
            result.append({today, shown(seq)});
        return result;
    }
    QList<int> onDiskNumbers() const
    {
        QList<int> numbers;
        for (int seq = 1; seq <= 5; ++seq) {
            if (onDisk(today, seq))
                numbers.append(seq);
        }
        return numbers;
    }
    // Yields a null id when there is no offer, so ids can be compared without dereferencing an
    // empty optional.
    QUuid offerId() const { return model->pendingUndoDelete() ? model->pendingUndoDelete()->id : QUuid(); }

    int savedHookCalls = 0;
};

TEST_F(TrashTest, ABatchDeletionIsOneMoveWithOneOfferThatOneUndoTakesBack)
{
    model->deleteMemos(items({1, 3, 5}));
    EXPECT_TRUE(model->isPerformingTrashOperation());
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saving());
    EXPECT_EQ(saveQueue->pending(), 1) << "one operation for the whole batch";
    settle();

    EXPECT_EQ(onDiskNumbers(), (QList<int>{2, 4}));
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"m4", "m2"}));
    EXPECT_EQ(model->trashEntries().size(), 3);
    ASSERT_TRUE(model->pendingUndoDelete());
    EXPECT_EQ(model->pendingUndoDelete()->label, QStringLiteral("已删除 3 条"));
    EXPECT_EQ(model->pendingUndoDelete()->entries.size(), 3);
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saved(clock.now()));
    EXPECT_FALSE(model->isPerformingTrashOperation());
    // The deletion also has to take the memo out of the search index, not only out of the lists.
    EXPECT_EQ(index.search(QStringLiteral("m3"), 10).size(), 0);

    model->undoDelete();
    settle();
    EXPECT_EQ(onDiskNumbers(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"m5", "m4", "m3", "m2", "m1"})) << "the timeline is reloaded";
    EXPECT_EQ(model->pendingUndoDelete(), std::nullopt);
    EXPECT_TRUE(model->trashEntries().isEmpty());
    // One call for the deletion and one for the undo; the load in SetUp adds none.
    EXPECT_EQ(savedHookCalls, 2);
    EXPECT_EQ(model->lastError(), std::nullopt);
}

TEST_F(TrashTest, AMemoAlreadyOnItsWayToTheTrashIsNotQueuedAgain)
{
    const Memo memo = shown(2);
    model->deleteMemo(memo);
    model->deleteMemo(memo, today);
    // Number 2 is already being moved and the repeated 4 counts once, so this batch shrinks to a
    // single memo.
    model->deleteMemos(items({2, 4, 4}));
    // The batch for memo 4 waits outside saveQueue until the first move has ended, hence one
    // pending job and not two.
    EXPECT_EQ(saveQueue->pending(), 1);
    settle();

    EXPECT_EQ(onDiskNumbers(), (QList<int>{1, 3, 5}));
    EXPECT_EQ(model->trashEntries().size(), 2);
    EXPECT_EQ(model->pendingUndoDelete()->label, QStringLiteral("已删除 1 条")) << "the last move made the offer";
    EXPECT_EQ(model->lastError(), std::nullopt);

    model->deleteMemo(memo);
    settle();
    // Only the prefix is compared, which leaves open which write error follows; value_or makes a
    // missing error fail the check instead of throwing.
    EXPECT_EQ(model->lastError().value_or(QString()).left(partialFailure.size()), partialFailure)
        << "once the first move ended the memo may be asked for again (and is gone)";
}

TEST_F(TrashTest, OnlyTheLastDeletionCanBeUndone)
{
    model->deleteMemo(shown(1));
    settle();
    model->deleteMemos(items({2, 3}));
    settle();
    EXPECT_EQ(model->pendingUndoDelete()->label, QStringLiteral("已删除 2 条"));

    // The second deletion replaced the first offer, so memos 2 and 3 come back while memo 1 stays
    // in the trash, and the undo does not fall back to the older offer.
    model->undoDelete();
    settle();
    EXPECT_EQ(onDiskNumbers(), (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(model->trashEntries().size(), 1);
    EXPECT_EQ(model->pendingUndoDelete(), std::nullopt);
}

TEST_F(TrashTest, UndoWhileAnOperationRunsDoesNothingAndTheOfferStays)
{
    model->deleteMemo(shown(1));
    settle();
    // A copy, because the second deletion replaces the model's own offer before the comparison
    // below.
    const auto offer = model->pendingUndoDelete();
    model->deleteMemo(shown(2));
    model->undoDelete();
    EXPECT_EQ(saveQueue->pending(), 1) << "only the second deletion is queued";
    settle();
    // Memo 1 is still gone, which shows that the undo was dropped and not postponed until the
    // deletion ended.
    EXPECT_EQ(onDiskNumbers(), (QList<int>{3, 4, 5}));
    EXPECT_NE(model->pendingUndoDelete(), offer);
    EXPECT_EQ(model->trashEntries().size(), 2);
}

TEST_F(TrashTest, TheOfferFollowsItsEntriesOutOfTheTrash)
{
    model->deleteMemos(items({1, 2}));
    settle();
    const QUuid firstId = offerId();
    // Both entries are copied out first, since the purge changes the offer they are read from.
    const DayStore::TrashEntry purged = model->pendingUndoDelete()->entries.at(0);
    const DayStore::TrashEntry kept = model->pendingUndoDelete()->entries.at(1);

    model->batchDeleteTrash({purged});
    settle();
    ASSERT_TRUE(model->pendingUndoDelete());
    EXPECT_NE(offerId(), firstId) << "a changed offer has a new id";
    EXPECT_EQ(model->pendingUndoDelete()->entries, QList<DayStore::TrashEntry>{kept});
    // The label keeps the number of memos once deleted, although only one of the two can still be
    // restored.
    EXPECT_EQ(model->pendingUndoDelete()->label, QStringLiteral("已删除 2 条"));
    EXPECT_EQ(savedHookCalls, 1) << "a permanent deletion reloads nothing and calls no hook";

    model->emptyTrash();
    settle();
    EXPECT_EQ(model->pendingUndoDelete(), std::nullopt);
    EXPECT_TRUE(model->trashEntries().isEmpty());
    // Passes whether emptying removes the trash folder or leaves it there with nothing in it.
    EXPECT_FALSE(QDir(paths.trashDir()).exists() && !QDir(paths.trashDir()).isEmpty());
}

TEST_F(TrashTest, AnOperationOvertakesAnyTrashLoadStartedBeforeIt)
{
    model->loadTrash();
    EXPECT_TRUE(model->isLoadingTrash());
    model->deleteMemo(shown(1));
    EXPECT_FALSE(model->isLoadingTrash());
    model->loadTrash();
    // The two jobs are the first listing and the move; the second loadTrash() added nothing.
    EXPECT_EQ(saveQueue->pending(), 2) << "no load starts while the operation runs";
    settle();
    EXPECT_EQ(model->trashEntries().size(), 1) << "the empty listing of the older load never replaced it";
    EXPECT_FALSE(model->isLoadingTrash());

    model->loadTrash();
    settle();
    EXPECT_EQ(model->trashEntries().size(), 1);
    EXPECT_FALSE(model->isLoadingTrash());
}

TEST_F(TrashTest, AMoveThatStopsPartWayShowsWhatReallyHappened)
{
    // Built before the file changes, so the request still carries the old body of memo 2. The
    // order matters: 3 is moved, 2 is refused as a conflict, and 1 is never tried.
    const QList<TrashManager::DatedMemo> request = items({3, 2, 1});
    Memo changedElsewhere = shown(2);
    changedElsewhere.body = QStringLiteral("m2, changed elsewhere");
    put(today, changedElsewhere);
    index.rebuildIndex();

    model->deleteMemos(request);
    settle();

    EXPECT_EQ(onDiskNumbers(), (QList<int>{1, 2, 4, 5}));
    ASSERT_TRUE(model->pendingUndoDelete());
    // The offer covers just memo 3, the one that did move, so a failed batch can still be undone
    // as far as it got.
    EXPECT_EQ(model->pendingUndoDelete()->label, QStringLiteral("已删除 1 条"));
    const QString message = partialFailure + DataWriteCoordinator::WriteError::conflict().message();
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(message));
    EXPECT_EQ(model->lastError(), message);
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"m5", "m4", "m2, changed elsewhere", "m1"}))
        << "the timeline is reloaded from disk";
}

TEST_F(TrashTest, WhileWritesAreFrozenEveryOperationFailsAndTheQueueMovesOn)
{
    writes().freeze();
    model->deleteMemo(shown(1));
    // Requested while the first operation is still unfinished; a failure that did not release the
    // queue would leave this one waiting and the model busy.
    model->emptyTrash();
    settle();

    const QString message = partialFailure + DataWriteCoordinator::WriteError::maintenance().message();
    EXPECT_EQ(model->lastError(), message);
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(message));
    EXPECT_FALSE(model->isPerformingTrashOperation());
    EXPECT_EQ(saveQueue->pending(), 0);
    EXPECT_EQ(onDiskNumbers(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(model->pendingUndoDelete(), std::nullopt);
}

// Uses the base fixture, so the only memos are the ones written here.
TEST_F(DayViewModelTest, ADeletionWithoutADateFindsTheMemosDayOrTakesTheSelectedOne)
{
    const QDate dayBefore = today.addDays(-1);
    const Memo identified = put(dayBefore, 1, QStringLiteral("identified"));
    // Without a memoId only number and day can locate this memo. The same number 2 is used on both
    // days, so a search on the wrong day would delete the wrong file.
    Memo anonymous = StorageTestKit::memo(2, QStringLiteral("anonymous"));
    anonymous.memoId.reset();
    put(dayBefore, anonymous);
    Memo anonymousToday = anonymous;
    anonymousToday.body = QStringLiteral("anonymous today");
    put(today, anonymousToday);
    model->loadAllMemos();
    settle();

    // No date is passed: the memo's identity alone has to lead to the day before.
    model->deleteMemo(identified);
    model->deleteMemo(anonymousToday);
    settle();
    EXPECT_FALSE(onDisk(dayBefore, 1).has_value());
    EXPECT_FALSE(onDisk(today, 2).has_value()) << "a memo without identity is looked for on the selected day";
    EXPECT_TRUE(onDisk(dayBefore, 2).has_value());
}
