/*
 * Puts tagged memos on disk, undoes imports through the manager and checks what stays, what lands
 * in the trash and what the counts say. Tags alone decide which import a memo belongs to: a plain
 * import tag, and for notes also a batch tag that carries a timestamp. An Outcome holds the number
 * of memos moved, then the number that failed. Undoing moves memos to the trash, so they can be
 * restored from there.
 */
#include "Import/ImportUndoManager.h"

#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/Search/SearchIndex.h"

#include <gtest/gtest.h>

namespace {

const QString undoBatchOld = QStringLiteral("_notes_import_batch_20240101080000");
const QString undoBatchNew = QStringLiteral("_notes_import_batch_20240202080000");

class ImportUndoManagerTest : public ::testing::Test {
protected:
    // The order of these members matters: they are built from top to bottom, and the later ones
    // take the earlier ones in their initializers.
    TempRoot root;
    DiskPaths paths{root.path()};
    DayStore dayStore{paths};
    SearchIndex index{paths};
    ImportUndoManager manager{dayStore, &index};
    int nextNumber = 1;

    // Writes to the root without telling the index, so a test that searches must call
    // rebuildIndex() first. Each attachment gets the memo's body as its bytes, which lets a test
    // tell whose file it reads back.
    Memo put(const QDate &day, const QString &body, const QStringList &tags, const QStringList &attachments = {})
    {
        Memo memo = StorageTestKit::memo(nextNumber++, body, attachments);
        memo.tags = tags;
        StorageTestKit::put(root, day, memo);
        for (const QString &name : attachments)
            root.write(StorageTestKit::dayRelative(day, name), body.toUtf8());
        return memo;
    }

    // Sorted, so the comparison does not depend on the order of days or of memos within a day.
    // Memos in the trash do not show up here.
    QStringList bodiesOnDisk() const
    {
        QStringList bodies;
        for (const QDate &day : dayStore.listAllDates()) {
            for (const Memo &memo : dayStore.listMemos(day))
                bodies.append(memo.body);
        }
        bodies.sort();
        return bodies;
    }
};

TEST_F(ImportUndoManagerTest, NotesBatchesGoBackNewestFirst)
{
    // The old batch spans two days and the new one shares day1 with it, so neither the memo's day
    // nor its place decides, only the batch tag. The stray tag would sort as the newest of them if
    // it counted.
    put(StorageTestKit::day1, "old 1", {"_notes_import", undoBatchOld, "备忘录"});
    put(StorageTestKit::day2, "old 2", {"_notes_import", undoBatchOld});
    put(StorageTestKit::day1, "new 1", {"_notes_import", undoBatchNew});
    put(StorageTestKit::day1, "stray batch tag", {"_notes_import_batch_99999999999999"});
    put(StorageTestKit::day2, "flomo", {"_flomo_import"});

    EXPECT_EQ(manager.latestNotesImportBatchTag(), undoBatchNew) << "a batch tag without the import tag plays no part";
    EXPECT_EQ(manager.countLatestNotesImport(), 1);
    // Each undo uncovers the batch before it: first 1 memo goes, then the 2 of the old batch, then
    // none is left. That makes the 3 entries in the trash.
    EXPECT_EQ(manager.undoLatestNotesImport(), (ImportUndoManager::Outcome{1, 0}));
    EXPECT_EQ(manager.countLatestNotesImport(), 2);
    EXPECT_EQ(manager.undoLatestNotesImport(), (ImportUndoManager::Outcome{2, 0}));
    EXPECT_EQ(manager.latestNotesImportBatchTag(), std::nullopt);
    EXPECT_EQ(manager.undoLatestNotesImport(), (ImportUndoManager::Outcome{0, 0}));
    EXPECT_EQ(bodiesOnDisk(), (QStringList{"flomo", "stray batch tag"}));
    EXPECT_EQ(dayStore.listTrash().size(), 3);
}

TEST_F(ImportUndoManagerTest, ImportsWithoutBatchTagsGoBackTogether)
{
    put(StorageTestKit::day1, "a", {"_notes_import"});
    put(StorageTestKit::day2, "b", {"_notes_import", "备忘录"});
    // Without any batch the plain import tag stands in as the batch, so both memos are undone in
    // one step.
    EXPECT_EQ(manager.latestNotesImportBatchTag(), QStringLiteral("_notes_import"));
    // The settings' undo names batches only: none is in use.
    EXPECT_EQ(manager.latestNotesBatchTag(), std::nullopt);
    EXPECT_EQ(manager.countLatestNotesBatch(), 0);
    EXPECT_EQ(manager.undoLatestNotesBatch(), (ImportUndoManager::Outcome{0, 0}));
    EXPECT_EQ(manager.undoLatestNotesImport(), (ImportUndoManager::Outcome{2, 0}));
}

TEST_F(ImportUndoManagerTest, FlomoUndoTakesEveryFlomoImportAndRestoresWithAttachments)
{
    put(StorageTestKit::day1, "flomo one", {"读书", "_flomo_import"}, {"a.png"});
    put(StorageTestKit::day2, "flomo two", {"_flomo_import"});
    put(StorageTestKit::day2, "notes", {"_notes_import"});
    index.rebuildIndex();
    // The search must find both memos before the undo, or the empty result afterwards would prove
    // nothing.
    ASSERT_EQ(index.search(QStringLiteral("flomo"), 10).size(), 2);

    EXPECT_EQ(manager.countFlomoImports(), 2);
    EXPECT_EQ(manager.undoFlomoImport(), (ImportUndoManager::Outcome{2, 0}));
    EXPECT_EQ(manager.countFlomoImports(), 0);
    EXPECT_TRUE(index.search(QStringLiteral("flomo"), 10).isEmpty()) << "moved memos leave the index";
    EXPECT_FALSE(root.exists(StorageTestKit::dayRelative(StorageTestKit::day1, "a.png")));

    for (const DayStore::TrashEntry &entry : dayStore.listTrash())
        dayStore.restoreMemo(entry);
    EXPECT_EQ(root.read(StorageTestKit::dayRelative(StorageTestKit::day1, "a.png")), QByteArray("flomo one"));
    // The memos come back with their tags, so they count as flomo imports again and could be
    // undone once more.
    EXPECT_EQ(manager.countFlomoImports(), 2);
}

TEST_F(ImportUndoManagerTest, OnAFrozenRootNothingMovesAndTheFailuresAreCounted)
{
    put(StorageTestKit::day1, "flomo one", {"_flomo_import"});
    put(StorageTestKit::day2, "flomo two", {"_flomo_import"});
    put(StorageTestKit::day2, "notes", {"_notes_import", undoBatchOld});
    // Taken before the freeze and compared at the end, to show that the failed undos left the root
    // as it was.
    const auto before = StorageTestKit::snapshot(root);
    DataWriteCoordinator::shared(root.path()).freeze();

    // A memo that cannot be moved is counted and the run goes on: 2 failures here, not an
    // exception at the first. Counting only reads, so it still works on the frozen root.
    EXPECT_EQ(manager.undoFlomoImport(), (ImportUndoManager::Outcome{0, 2}));
    EXPECT_EQ(manager.undoLatestNotesImport(), (ImportUndoManager::Outcome{0, 1}));
    EXPECT_EQ(manager.countFlomoImports(), 2);
    EXPECT_EQ(StorageTestKit::snapshot(root), before);
}

} // namespace
