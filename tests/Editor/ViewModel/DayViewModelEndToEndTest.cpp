#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/VersionStore.h"
#include "Editor/ViewModel/DayViewModel.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDate today = QDate::currentDate();
const QDate yesterday = today.addDays(-1);

// Runs the main thread's events until the future has finished; rethrows its error.
template <typename T>
QFuture<T> awaited(QFuture<T> future)
{
    [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 20000); }();
    future.waitForFinished();
    return future;
}

void awaitSaved(const DayViewModel &model)
{
    QTRY_VERIFY_WITH_TIMEOUT(model.saveState().kind != DayViewModel::SaveState::Kind::saving
                                 && !model.isPerformingTrashOperation() && !model.isLoadingTimeline(),
                             20000);
    EXPECT_EQ(model.saveState().kind, DayViewModel::SaveState::Kind::saved) << model.lastError().value_or(QString()).toStdString();
}

} // namespace

// The whole road of one memo with the real thread pool and save queue, checked against the
// files and a freshly built index afterwards.
TEST(DayViewModelEndToEnd, CreateEditMoveDeleteUndoAndRestoreLeaveFilesAndIndexInStep)
{
    const TempRoot root;
    const TempRoot outside;
    outside.write(QStringLiteral("sketch.png"), QByteArray("\x89PNG sketch"));
    const DiskPaths paths(root.path());
    SearchIndex index(paths);
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("already here")));
    DayViewModel model(DayStore(paths), &index);

    model.loadAllMemos();
    QTRY_VERIFY(model.hasLoadedInitialTimeline());

    // Create, with an attachment the composer imported into today's folder.
    const auto attachment = awaited(model.importAttachment(outside.filePath(QStringLiteral("sketch.png")))).result();
    ASSERT_TRUE(attachment);
    DayViewModel::CompleteMemo content;
    content.body = QStringLiteral("a walk by the river #walk");
    content.tags = {QStringLiteral("walk")};
    content.attachments = {attachment->filename};
    content.originalNames = {{attachment->filename, attachment->originalName}};
    content.date = today;
    content.fallbackDate = today;
    const Memo created = awaited(model.createCompleteMemo(content)).result();
    EXPECT_EQ(created.seqNumber, 2);

    // Edit in place against the copy the edit began from, then pin from the card.
    Memo edited = created;
    edited.body = QStringLiteral("a long walk by the river #walk");
    awaited(model.saveMemoAsync(edited, today, created));
    model.togglePin(model.allMemos().at(0).memo, today);
    awaitSaved(model);

    // Move it to yesterday.
    const Memo pinned = model.allMemos().at(0).memo;
    ASSERT_TRUE(pinned.pinned);
    model.moveMemo(pinned, today, yesterday);
    ASSERT_EQ(model.saveState().kind, DayViewModel::SaveState::Kind::saved);
    model.loadAllMemos();
    awaitSaved(model);
    ASSERT_EQ(model.displayMemos().at(0).date, yesterday);
    const Memo moved = model.displayMemos().at(0).memo;

    // Delete and undo, then delete and restore from the trash.
    model.deleteMemo(moved);
    awaitSaved(model);
    ASSERT_TRUE(model.pendingUndoDelete());
    model.undoDelete();
    awaitSaved(model);
    EXPECT_EQ(model.pendingUndoDelete(), std::nullopt);
    model.deleteMemo(model.displayMemos().at(0).memo);
    awaitSaved(model);
    model.loadTrash();
    QTRY_VERIFY(!model.isLoadingTrash());
    ASSERT_EQ(model.trashEntries().size(), 1);
    model.restoreFromTrash(model.trashEntries().at(0));
    awaitSaved(model);

    // The files.
    const DayStore dayStore(paths);
    const QList<Memo> yesterdays = dayStore.listMemos(yesterday);
    ASSERT_EQ(yesterdays.size(), 1);
    const Memo final = yesterdays.at(0);
    EXPECT_EQ(final.memoId, created.memoId);
    EXPECT_EQ(final.body, edited.body);
    EXPECT_TRUE(final.pinned);
    EXPECT_EQ(final.attachments(), QStringList{attachment->filename});
    EXPECT_EQ(root.read(StorageTestKit::dayRelative(yesterday, attachment->filename)), "\x89PNG sketch");
    EXPECT_EQ(dayStore.listMemos(today).size(), 1) << "only the memo that was there before";
    EXPECT_FALSE(root.exists(StorageTestKit::dayRelative(today, attachment->filename)));
    EXPECT_TRUE(dayStore.listTrash().isEmpty());
    EXPECT_EQ(VersionStore(paths, MemoStore(paths)).listVersions(yesterday, final.seqNumber, final.memoId).size(), 2)
        << "the created and the edited state";

    // The view model, its index and an index built afresh from the files agree.
    EXPECT_EQ(model.displayMemos().at(0).memo, final);
    const SearchIndex fresh(paths);
    const QList<MemoEntry> expected = fresh.allMemoEntries();
    const QList<MemoEntry> patched = index.allMemoEntries();
    ASSERT_EQ(patched.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(patched.at(i).date, expected.at(i).date);
        EXPECT_EQ(patched.at(i).memo, expected.at(i).memo);
    }
    const auto hits = index.search(QStringLiteral("river"), 10);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.at(0).date, yesterday);
    EXPECT_EQ(hits.at(0).seqNumber, final.seqNumber);
}
