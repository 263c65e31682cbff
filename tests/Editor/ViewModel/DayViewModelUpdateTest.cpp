/*
 * Exercises edits, pin and lock toggles and awaited saves, above all when a change becomes visible
 * and what is left after a refused write. updateMemo() and the toggles change the lists first and
 * write later, while saveMemoAsync() leaves the lists alone until its write has succeeded. Outside
 * changes are made by writing files after the model has loaded, which leaves the model with an
 * outdated copy. Tests look at the state before settle(), or step through saveQueue by hand, to
 * tell the immediate effect from the final one.
 */
#include "support/DayViewModelFixture.h"

namespace {

// Put before the error of a failed updateMemo(); a failed saveMemoAsync() reports the bare message
// instead.
const QString updateFailed = QStringLiteral("更新笔记失败：");

QString describe(const DataWriteCoordinator::WriteError &error)
{
    return error.message();
}

} // namespace

// Three memos of today in the all-memos timeline: "one" (1), "two" (2), "three" (3).
class UpdateTest : public DayViewModelTest {
protected:
    void SetUp() override
    {
        for (int seq = 1; seq <= 3; ++seq)
            put(today, seq, QStringList{"one", "two", "three"}.at(seq - 1), QStringLiteral("09:0%1").arg(seq));
        model->setOnSavedSuccessfully([this] { ++savedHookCalls; });
        model->loadAllMemos();
        settle();
    }

    // Compares the number alone and ignores the day, so it is conclusive only where no other day
    // in the timeline has a memo with that number.
    bool isShown(int seqNumber) const
    {
        return std::any_of(model->allMemos().cbegin(), model->allMemos().cend(),
                           [seqNumber](const MemoEntry &entry) { return entry.memo->seqNumber == seqNumber; });
    }
    // Works on its own copy: everything but the body stays the same, identity included, and the
    // caller's memo remains usable as the state before the edit.
    static Memo edited(Memo memo, const QString &body)
    {
        memo.body = body;
        return memo;
    }

    int savedHookCalls = 0;
};

TEST_F(UpdateTest, AnUpdateShowsAtOnceAndRollsBackToTheDiskCopyWhenTheWriteIsRefused)
{
    struct Case {
        const char *name;
        int seqNumber;
        std::function<void(UpdateTest &, const Memo &)> outsideChange;
        DataWriteCoordinator::WriteError error;
        std::optional<QString> shownAfterwards; // body; nothing: the edit stays
    };
    // Each case has its own memo, because the file it changes or removes is not restored for the
    // next one.
    const QList<Case> cases{
        {"changed on disk", 1,
         [](UpdateTest &t, const Memo &memo) { t.put(today, edited(memo, QStringLiteral("one, from elsewhere"))); },
         DataWriteCoordinator::WriteError::conflict(), QStringLiteral("one, from elsewhere")},
        {"file gone", 2, [](UpdateTest &t, const Memo &) { QFile::remove(t.paths.memoPath(today, 2)); },
         DataWriteCoordinator::WriteError::missingMemo(), std::nullopt},
        {"another memo in its place", 3,
         [](UpdateTest &t, const Memo &) { t.put(today, 3, QStringLiteral("someone else")); },
         DataWriteCoordinator::WriteError::identityChanged(), QStringLiteral("someone else")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must be read before the outside change; the edit below is then based on content that the
        // disk no longer has.
        const Memo loaded = shown(c.seqNumber);
        c.outsideChange(*this, loaded);
        // Empty in the "file gone" case, where the later comparison proves that the refused update
        // did not create the file again.
        const std::optional<Memo> diskBefore = onDisk(today, c.seqNumber);

        model->updateMemo(edited(loaded, QStringLiteral("my edit")), today);
        EXPECT_EQ(shown(c.seqNumber).body, QStringLiteral("my edit")) << "the lists change before the write";
        EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saving());
        settle();

        const QString message = updateFailed + describe(c.error);
        EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(message));
        EXPECT_EQ(model->lastError(), message);
        // A rollback takes the copy on disk. With the file gone there is none, and the list keeps
        // "my edit" so the text is not lost from view.
        EXPECT_EQ(shown(c.seqNumber).body, c.shownAfterwards.value_or(QStringLiteral("my edit")));
        EXPECT_EQ(onDisk(today, c.seqNumber), diskBefore) << "the refused write changed nothing on disk";
    }
    EXPECT_EQ(savedHookCalls, 0);
}

TEST_F(UpdateTest, TwoQuickUpdatesOfOneMemoBothLandWithOrWithoutAnIndex)
{
    for (const bool withIndex : {true, false}) {
        SCOPED_TRACE(withIndex ? "with an index" : "without an index");
        // A second model beside the fixture's own; given a null index it has to manage without
        // one.
        auto viewModel = makeModel(withIndex ? &index : nullptr);
        viewModel->loadDay(today);
        settle();
        // The last entry is the oldest memo, number 1. In the second round it already reads
        // "second edit", left there by the first.
        const Memo loaded = viewModel->allMemos().constLast().memo;

        viewModel->updateMemo(edited(loaded, QStringLiteral("first edit")));
        // Built from the same loaded copy as the first edit. By the time this write runs the file
        // holds "first edit", so comparing it with the loaded copy would end in a conflict; the
        // model has to count its own earlier edit as the expected state.
        viewModel->updateMemo(edited(loaded, QStringLiteral("second edit")));
        // Both writes are in saveQueue at once, unlike trash operations, which are handed over one
        // after another.
        EXPECT_EQ(saveQueue->pending(), 2);
        settle();

        EXPECT_EQ(onDisk(today, loaded.seqNumber)->body, QStringLiteral("second edit"));
        EXPECT_EQ(viewModel->saveState().kind, DayViewModel::SaveState::Kind::saved);
        EXPECT_EQ(viewModel->saveState().savedAt, clock.now());
        EXPECT_EQ(viewModel->lastError(), std::nullopt);
        EXPECT_EQ(viewModel->memos().constLast().body, QStringLiteral("second edit"));
        if (withIndex) {
            EXPECT_EQ(index.search(QStringLiteral("second edit"), 10).size(), 1);
        }
    }
}

TEST_F(UpdateTest, WhenTheFirstOfTwoQuickUpdatesFailsTheSecondFailsTooAndTheDiskCopyShows)
{
    const Memo loaded = shown(1);
    put(today, edited(loaded, QStringLiteral("from elsewhere")));

    model->updateMemo(edited(loaded, QStringLiteral("first edit")));
    model->updateMemo(edited(loaded, QStringLiteral("second edit")));
    // Runs the first write only; processEvents() then delivers its failure while the second write
    // is still held.
    saveQueue->runNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(1).body, QStringLiteral("second edit")) << "an entry edited again is not rolled back";
    settle();

    // The second edit builds on the first, which never reached the file, so it conflicts too. No
    // newer edit is left to protect now, and the disk copy takes over.
    EXPECT_EQ(shown(1).body, QStringLiteral("from elsewhere"));
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(
                                      updateFailed + describe(DataWriteCoordinator::WriteError::conflict())));
    EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("from elsewhere"));
}

TEST_F(UpdateTest, AnUpdateWhileWritesAreFrozenRollsBack)
{
    const Memo loaded = shown(2);
    writes().freeze();
    model->updateMemo(edited(loaded, QStringLiteral("my edit")));
    settle();
    EXPECT_EQ(shown(2).body, QStringLiteral("two"));
    EXPECT_EQ(model->lastError(), updateFailed + describe(DataWriteCoordinator::WriteError::maintenance()));
}

// Locking implies pinning and unpinning releases the lock: from neither flag, a lock toggle gives
// both, and from both, a pin toggle gives neither. Unlocking keeps the pin.
TEST_F(UpdateTest, PinAndLockChangeTheListAtOnceAndNeverLeaveALockWithoutAPin)
{
    struct Case {
        const char *name;
        bool pinnedTimeline;
        bool lockedOnTop, pinned; // before
        // Both toggles share this signature, so one table can drive either of them.
        void (DayViewModel::*toggle)(const Memo &, const std::optional<QDate> &);
        bool lockedAfter, pinnedAfter;
        bool firstShown; // at once: shown first, or gone from the pinned timeline
    };
    const QList<Case> cases{
        {"pin", false, false, false, &DayViewModel::togglePin, false, true, true},
        {"lock an unpinned memo", false, false, false, &DayViewModel::toggleLockOnTop, true, true, true},
        {"unpin in the pinned timeline", true, false, true, &DayViewModel::togglePin, false, false, false},
        {"unpin a locked memo", true, true, true, &DayViewModel::togglePin, false, false, false},
        {"unlock", true, true, true, &DayViewModel::toggleLockOnTop, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses memo 1 and overwrites its flags. As the oldest memo it would normally
        // be last in the full timeline, so finding it first there shows that the pin moved it.
        Memo memo = *onDisk(today, 1);
        memo.lockedOnTop = c.lockedOnTop;
        memo.pinned = c.pinned;
        put(today, memo);
        // The flags were written straight to the file, so the index is brought in line before the
        // timeline is loaded.
        index.rebuildIndex();
        c.pinnedTimeline ? model->loadPinnedMemos() : model->loadAllMemos();
        settle();

        (model.get()->*c.toggle)(shown(1), std::nullopt);
        if (c.firstShown)
            EXPECT_EQ(model->displayMemos().constFirst().memo->seqNumber, 1);
        else
            EXPECT_FALSE(isShown(1));
        // The write is still held in saveQueue, so the file has its old flag although the list has
        // already changed.
        EXPECT_EQ(onDisk(today, 1)->pinned, c.pinned) << "not written yet";
        settle();

        const Memo written = *onDisk(today, 1);
        EXPECT_EQ(written.lockedOnTop, c.lockedAfter);
        EXPECT_EQ(written.pinned, c.pinnedAfter);
        EXPECT_EQ(model->lastError(), std::nullopt);
    }
}

TEST_F(UpdateTest, OnlyTheAudioFilterDropsAMemoEditedOutOfIt)
{
    Memo withAudio = StorageTestKit::memo(4, QStringLiteral("voice"), {QStringLiteral("aaaa0001.m4a")});
    Memo withImage = StorageTestKit::memo(5, QStringLiteral("photo"), {QStringLiteral("bbbb0001.png")});
    root.write(StorageTestKit::dayRelative(today, QStringLiteral("aaaa0001.m4a")), QByteArray("audio"));
    root.write(StorageTestKit::dayRelative(today, QStringLiteral("bbbb0001.png")), QByteArray("\x89PNG"));
    put(today, withAudio);
    put(today, withImage);
    index.rebuildIndex();

    model->loadMemosWithAudio();
    settle();
    ASSERT_TRUE(isShown(4));
    Memo silenced = shown(4);
    silenced.setAttachments({});
    // Without its attachment the memo no longer fits the audio filter and disappears before the
    // write has run.
    model->updateMemo(silenced, today);
    EXPECT_FALSE(isShown(4));

    model->loadMemosWithImages();
    settle();
    ASSERT_TRUE(isShown(5));
    Memo plain = shown(5);
    plain.setAttachments({});
    model->updateMemo(plain, today);
    EXPECT_TRUE(isShown(5)) << "other filters keep the memo until they are loaded again";
    settle();
    // Both updates were written without error, also the one whose memo had left its list.
    EXPECT_EQ(model->lastError(), std::nullopt);
}

TEST_F(UpdateTest, AnUpdateOfAMemoOutsideTheTimelineStillWritesIt)
{
    const QDate otherDay = today.addDays(-3);
    // Written after SetUp loaded the timeline, so the model has no entry for this memo and relies
    // on the date passed along with it.
    const Memo elsewhere = put(otherDay, 1, QStringLiteral("elsewhere"));
    model->updateMemo(edited(elsewhere, QStringLiteral("elsewhere, edited")), otherDay);
    settle();
    EXPECT_EQ(onDisk(otherDay, 1)->body, QStringLiteral("elsewhere, edited"));
    // The edit must not bring the memo into lists that did not contain it.
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"three", "two", "one"}));
    EXPECT_EQ(savedHookCalls, 1);
}

TEST_F(UpdateTest, AnAwaitedSaveChangesTheListsOnlyOnceTheFileIsWritten)
{
    const Memo loaded = shown(2);
    // The last argument is the state the caller believes to be on disk; a file that differs from
    // it makes the save fail with a conflict.
    QFuture<void> save = model->saveMemoAsync(edited(loaded, QStringLiteral("saved edit")), today, loaded);
    EXPECT_EQ(shown(2).body, QStringLiteral("two"));
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saving());
    settle();

    // Asserted first, so the result is read only from a finished future; an empty text from
    // failureOf() then means success.
    ASSERT_TRUE(save.isFinished());
    EXPECT_EQ(failureOf(save), QString());
    EXPECT_EQ(shown(2).body, QStringLiteral("saved edit"));
    EXPECT_EQ(onDisk(today, 2)->body, QStringLiteral("saved edit"));
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saved(clock.now()));
    EXPECT_EQ(savedHookCalls, 1);
}

TEST_F(UpdateTest, AFailedAwaitedSaveHandsItsErrorToTheCallerAndKeepsTheLists)
{
    const Memo loaded = shown(2);
    put(today, edited(loaded, QStringLiteral("from elsewhere")));
    QFuture<void> save = model->saveMemoAsync(edited(loaded, QStringLiteral("my edit")), today, loaded);
    settle();

    const QString conflict = describe(DataWriteCoordinator::WriteError::conflict());
    EXPECT_EQ(failureOf(save), conflict);
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(conflict)) << "no prefix";
    EXPECT_EQ(model->lastError(), std::nullopt) << "the caller shows the error";
    // The list neither takes over the edit nor picks up the outside text: a failed awaited save
    // triggers no rollback, as nothing was changed beforehand.
    EXPECT_EQ(shown(2).body, QStringLiteral("two"));
    EXPECT_EQ(onDisk(today, 2)->body, QStringLiteral("from elsewhere"));
}

TEST_F(UpdateTest, ASaveThatARestoreOvertakesReportsMaintenanceThoughTheFileWasWritten)
{
    const Memo loaded = shown(3);
    QFuture<void> save = model->saveMemoAsync(edited(loaded, QStringLiteral("late edit")), today, loaded);
    // Writes the file but processes no events, so the outcome has not reached the model yet. The
    // freeze on the next line falls exactly into that gap.
    saveQueue->runAll();
    writes().freeze();
    settle();

    const QString maintenance = describe(DataWriteCoordinator::WriteError::maintenance());
    EXPECT_EQ(failureOf(save), maintenance);
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(maintenance));
    // The outcome arrives after the freeze and is treated as a failure: the lists stay as they
    // were and the hook is not called, although the file has the new text.
    EXPECT_EQ(shown(3).body, QStringLiteral("three"));
    EXPECT_EQ(onDisk(today, 3)->body, QStringLiteral("late edit"));
    EXPECT_EQ(savedHookCalls, 0);
}

// With a hundred thousand memos a copy of the timeline per change is a visible pause: an
// edit, a move to another day and a deletion change the shown timeline where it lies.
TEST_F(UpdateTest, EditsMovesAndDeletionsChangeTheShownTimelineInPlace)
{
    struct Case {
        const char *name;
        std::function<void(UpdateTest &)> change;
        QStringList shownAfterwards;
    };
    // The cases build on one another: the edited text of memo 1 remains, memo 2 leaves with the
    // move, and the deletion takes memo 3, so only "one, edited" is left.
    const QList<Case> cases{
        {"edit", [](UpdateTest &t) { t.model->updateMemo(edited(t.shown(1), QStringLiteral("one, edited"))); },
         {"three", "two", "one, edited"}},
        {"move to another day", [](UpdateTest &t) { t.model->moveMemo(t.shown(2), today, today.addDays(-1)); },
         {"three", "one, edited"}},
        {"delete",
         [](UpdateTest &t) {
             // A deletion reaches the lists only after its job has run, whereas the edit and the
             // move above show before any write.
             t.model->deleteMemo(t.shown(3));
             t.saveQueue->runNext(); // the move into the trash; its outcome reaches the lists next
             QCoreApplication::processEvents();
         },
         {"one, edited"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Finishes the previous case's held writes first, so that their late outcomes cannot touch
        // the list between the two looks at its storage.
        settle();
        // constData() does not detach the list, so looking causes no copy. Had the change worked
        // on a copy of the entries, the address compared at the end would differ.
        const MemoEntry *storage = model->allMemos().constData();
        c.change(*this);
        EXPECT_EQ(bodies(model->allMemos()), c.shownAfterwards);
        EXPECT_EQ(bodies(model->displayMemos()), c.shownAfterwards);
        EXPECT_EQ(model->allMemos().constData(), storage);
    }
}
