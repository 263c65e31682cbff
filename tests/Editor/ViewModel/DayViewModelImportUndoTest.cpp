/*
 * Undoes Flomo and Notes imports through the view model and checks that the imported memos, found
 * by their tags, end up in the trash. SetUp writes tagged memos to disk and loads one day; undos
 * and counts then queue their work and return a future. A test reads that future, the timeline,
 * the trash or the files after settle() has run the queues. In an Outcome the first number is the
 * memos moved and the second the failures, so {2, 0} means two memos trashed and none refused.
 */
#include "support/DayViewModelFixture.h"

#include "Import/FlomoExportFixture.h"
#include "Import/FlomoImporter.h"

#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"

// Flomo imports of today and yesterday and one Notes import batch, all memos shown.
class ImportUndoTest : public DayViewModelTest {
public:
    static inline const QDate yesterday = today.addDays(-1);

    void SetUp() override
    {
        // Two Flomo memos on two days, one with another tag ahead of the import tag: an undo bound
        // to the loaded day or to the first tag would miss the second.
        putTagged(today, 1, QStringLiteral("flomo today"), {"_flomo_import"});
        putTagged(yesterday, 1, QStringLiteral("flomo yesterday"), {"读书", "_flomo_import"});
        // The second tag names the batch. The Notes undo goes by it, so a memo with the plain
        // import tag alone is not counted.
        putTagged(today, 2, QStringLiteral("notes"), {"_notes_import", "_notes_import_batch_20250301080000"});
        put(today, 3, QStringLiteral("mine"));
        model->setOnSavedSuccessfully([this] { ++savedHookCalls; });
        // Starting in day mode lets a test tell whether an undo reloaded the timeline, because
        // that reload switches to all memos.
        model->loadDay(today);
        settle();
    }

    Memo putTagged(const QDate &day, int seqNumber, const QString &body, const QStringList &tags)
    {
        Memo memo = StorageTestKit::memo(seqNumber, body);
        memo.tags = tags;
        return put(day, memo);
    }

    // result() blocks on an unfinished future, and the work behind it runs on queues this same
    // thread drains, so waiting here would hang. An unfinished future fails the test and yields a
    // default T instead.
    template <typename T>
    static T finished(const QFuture<T> &future)
    {
        EXPECT_TRUE(future.isFinished());
        return future.isFinished() ? future.result() : T{};
    }

    int savedHookCalls = 0;
};

TEST_F(ImportUndoTest, AnUndoRunsOnTheSaveQueueAfterQueuedSavesAndThenShowsAllMemosAndTheTrash)
{
    // The edit keeps the import tag, so the undo still picks the memo; its new text in the trash
    // later shows which of the two ran first.
    Memo edited = *onDisk(today, 1);
    edited.body = QStringLiteral("flomo today, edited");
    model->updateMemo(edited, today);
    const QFuture<ImportUndoManager::Outcome> undo = model->undoFlomoImport();
    EXPECT_EQ(saveQueue->pending(), 2) << "the undo waits behind the save, off the main thread";
    EXPECT_FALSE(undo.isFinished());

    settle();
    EXPECT_EQ(finished(undo), (ImportUndoManager::Outcome{2, 0}));
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::all);
    EXPECT_EQ(bodies(model->allMemos()), QStringList{"mine"}) << "Notes imports stay out of the timeline";
    QStringList trashed;
    for (const DayStore::TrashEntry &entry : model->trashEntries())
        trashed.append(entry.memo.body);
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{"flomo today, edited", "flomo yesterday"})) << "the queued save landed first";
    EXPECT_EQ(index.search(QStringLiteral("flomo"), 10).size(), 0);
    EXPECT_EQ(savedHookCalls, 2) << "the edit's and the undo's";
    EXPECT_EQ(model->pendingUndoDelete(), std::nullopt) << "no undo offer";

    const QFuture<ImportUndoManager::Outcome> again = model->undoFlomoImport();
    settle();
    EXPECT_EQ(finished(again), (ImportUndoManager::Outcome{0, 0}));
    EXPECT_EQ(savedHookCalls, 2) << "nothing moved, nothing reloaded";
}

TEST_F(ImportUndoTest, CountsRunOnTheBackgroundExecutor)
{
    // Counts go to the background executor rather than the save queue; both must be pending
    // together before settle() runs them.
    const QFuture<int> flomo = model->countFlomoImports();
    const QFuture<int> notes = model->countLatestNotesImport();
    EXPECT_EQ(background->pending(), 2);
    EXPECT_FALSE(flomo.isFinished());
    settle();
    EXPECT_EQ(finished(flomo), 2);
    EXPECT_EQ(finished(notes), 1);

    const QFuture<ImportUndoManager::Outcome> undo = model->undoLatestNotesImport();
    settle();
    EXPECT_EQ(finished(undo), (ImportUndoManager::Outcome{1, 0}));
    const QFuture<int> none = model->countLatestNotesImport();
    settle();
    EXPECT_EQ(finished(none), 0);
}

// Notes memos imported without a batch tag belong to no batch the undo could name: it
// takes none of them, rather than every one ever imported.
TEST_F(ImportUndoTest, WithoutABatchTagInUseTheNotesUndoCountsAndMovesNothing)
{
    // Writing the memo back under the same number without its batch tag leaves no batch tag in the
    // whole root.
    Memo batched = *onDisk(today, 2);
    batched.tags = {QStringLiteral("_notes_import")};
    put(today, batched);
    putTagged(yesterday, 2, QStringLiteral("older notes"), {"_notes_import", "备忘录"});
    const auto before = StorageTestKit::snapshot(root);

    const QFuture<int> count = model->countLatestNotesImport();
    const QFuture<ImportUndoManager::Outcome> undo = model->undoLatestNotesImport();
    settle();

    EXPECT_EQ(finished(count), 0);
    EXPECT_EQ(finished(undo), (ImportUndoManager::Outcome{0, 0}));
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
    EXPECT_EQ(savedHookCalls, 0);
}

TEST_F(ImportUndoTest, OnAFrozenRootTheUndoReportsItsFailuresAndChangesNothing)
{
    // Taken before the freeze. Both Flomo memos then fail to move, giving {0, 2}, and with nothing
    // moved neither a reload nor the saved hook follows.
    const auto before = StorageTestKit::snapshot(root);
    writes().freeze();
    const QFuture<ImportUndoManager::Outcome> undo = model->undoFlomoImport();
    settle();
    EXPECT_EQ(finished(undo), (ImportUndoManager::Outcome{0, 2}));
    EXPECT_EQ(model->timelineMode(), DayViewModel::TimelineMode::day) << "no reload";
    EXPECT_EQ(savedHookCalls, 0);
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
}

TEST_F(DayViewModelTest, AnImportedArchiveGoesToTheTrashWithItsFilesAndComesBack)
{
    using namespace FlomoExportFixture;
    TempRoot exports;
    const QString archive =
        ZipBuilder()
            .entry({"flomo/index.html",
                    page({memoHtml("2025-03-14 08:00", "<p>from flomo</p>", {"file/a.png", "file/v.m4a"})}).toUtf8()})
            .entry({"flomo/file/a.png", pngBytes('a')})
            .entry({"flomo/file/v.m4a", QByteArray("voice bytes"), false, true})
            .writeTo(exports, "export.zip");
    ASSERT_EQ(FlomoImporter(paths, clock.clock()).importFromPath(archive), (FlomoImporter::Result{1, 1, 2, 0}));
    const Memo imported = *onDisk(today, 1);
    ASSERT_EQ(imported.attachments().size(), 2);

    const QFuture<ImportUndoManager::Outcome> undo = model->undoFlomoImport();
    settle();
    ASSERT_EQ(undo.result(), (ImportUndoManager::Outcome{1, 0}));
    ASSERT_EQ(model->trashEntries().size(), 1);
    // A copy, because the restore below takes this entry out of the trash.
    const DayStore::TrashEntry entry = model->trashEntries().first();
    const QString kept = paths.trashDir() + QLatin1Char('/') + entry.trashSubdir + QStringLiteral("/attachments/");
    EXPECT_EQ(FileKit::readFile(kept + imported.attachments()[0], ReadLimits::memoText), pngBytes('a'));
    EXPECT_EQ(FileKit::readFile(kept + imported.attachments()[1], ReadLimits::memoText), QByteArray("voice bytes"));
    // The file was moved, not copied: the day's folder no longer holds it until the restore brings
    // it back.
    EXPECT_FALSE(FileKit::exists(paths.attachmentDir(today) + QLatin1Char('/') + imported.attachments()[0]));

    model->restoreFromTrash(entry);
    settle();
    EXPECT_EQ(onDisk(today, 1), imported);
    EXPECT_EQ(FileKit::readFile(paths.attachmentDir(today) + QLatin1Char('/') + imported.attachments()[0], ReadLimits::memoText),
              pngBytes('a'));
}
