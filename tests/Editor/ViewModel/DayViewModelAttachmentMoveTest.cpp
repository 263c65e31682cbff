/*
 * Follows attachments as the view model imports them, adds them to a memo, moves them with a memo
 * to another day and lets them go, checking the files in a temporary root as well as the timeline,
 * the search index and the save state. A test puts memos straight on disk, loads them, calls the
 * model and compares. Work the model starts in the background needs settle() before its outcome is
 * read, while moveMemo() has done its work when it returns.
 */
#include "support/DayViewModelFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The day before the fixture's `today`, so the two name different folders.
const QDate yesterday(2025, 3, 13);

} // namespace

TEST_F(DayViewModelTest, AnImportedFileGetsAFreshNameInTheDayFolder)
{
    const TempRoot outside;
    outside.write(QStringLiteral("Photo.JPG"), QByteArray("jpeg"));
    outside.write(QStringLiteral("README"), QByteArray("text"));
    struct Case {
        QString source;
        std::optional<QDate> date;
        QString pattern;
        QDate storedIn;
    };
    // The new name is eight uppercase hex digits plus the extension in lower case: Photo.JPG ends
    // in .jpg, and README gets no dot at all. Without a date the file goes to today's folder.
    const QList<Case> cases{
        {outside.filePath(QStringLiteral("Photo.JPG")), yesterday, QStringLiteral("^[0-9A-F]{8}\\.jpg$"), yesterday},
        {outside.filePath(QStringLiteral("README")), std::nullopt, QStringLiteral("^[0-9A-F]{8}$"), today},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const auto importing = model->importAttachment(c.source, c.date);
        // Has to come before result(), which blocks until the future is finished and would wait
        // for a job still held back.
        settle();
        const auto imported = importing.result();
        ASSERT_TRUE(imported.has_value());
        EXPECT_TRUE(QRegularExpression(c.pattern).match(imported->filename).hasMatch()) << imported->filename.toStdString();
        EXPECT_EQ(imported->originalName, QFileInfo(c.source).fileName());
        EXPECT_EQ(root.read(StorageTestKit::dayRelative(c.storedIn, imported->filename)), outside.read(QFileInfo(c.source).fileName()));
        EXPECT_TRUE(QFile::exists(c.source)) << "the source is never changed";
    }
    // An import by itself writes no memo, so the save state does not move.
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::idle());
}

TEST_F(DayViewModelTest, AFileThatIsGoneIsNotAddedToTheMemo)
{
    const Memo memo = put(today, 1, QStringLiteral("plain"));
    model->loadDay(today);
    settle();
    model->importAttachmentToMemo(root.filePath(QStringLiteral("nowhere.png")), memo);
    settle();

    // The failure is told through lastError alone; no save was begun, so the state below stays
    // idle and the memo on disk is as it was.
    EXPECT_EQ(model->lastError(), QStringLiteral("导入附件失败：") + AttachmentManager::ImportError::fileNotFound().message());
    EXPECT_EQ(onDisk(today, 1), memo);
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::idle());
}

TEST_F(DayViewModelTest, AnAttachmentIsAddedToTheFreshestCopyOfTheMemo)
{
    const TempRoot outside;
    outside.write(QStringLiteral("scan.pdf"), QByteArray("%PDF"));
    const Memo stale = put(yesterday, 3, QStringLiteral("first words"));
    model->loadAllMemos();
    settle();
    Memo edited = stale;
    edited.body = QStringLiteral("first words, and more");
    model->updateMemo(edited);

    // Gets the copy from before the edit, as a card still holding it would pass. Writing that copy
    // back with the attachment added would lose "and more", so the attachment has to go onto the
    // current memo, found by way of the stale one.
    model->importAttachmentToMemo(outside.filePath(QStringLiteral("scan.pdf")), stale);
    settle();

    const Memo written = *onDisk(yesterday, 3);
    EXPECT_EQ(written.body, QStringLiteral("first words, and more")) << "the edit made since survives";
    ASSERT_EQ(written.attachments().size(), 1);
    EXPECT_EQ(written.originalNames().value(written.attachments().at(0)), QStringLiteral("scan.pdf"));
    EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(yesterday, written.attachments().at(0))))
        << "in the memo's day";
    // The timeline must hold the very memo that was written, or the next save from it would start
    // from an outdated copy.
    EXPECT_EQ(model->allMemos().at(0).memo, written);
    EXPECT_EQ(model->lastError(), std::nullopt);
}

TEST_F(DayViewModelTest, AMovedMemoLeavesTheTimelineAndItsDayKeepsTheAttachmentsOthersList)
{
    root.write(StorageTestKit::dayRelative(yesterday, QStringLiteral("AAAA0001.png")), QByteArray("mine"));
    root.write(StorageTestKit::dayRelative(yesterday, QStringLiteral("BBBB0001.png")), QByteArray("shared"));
    // Memo 1 lists both files and memo 2 just BBBB0001.png. After the move nobody in the old day
    // needs AAAA0001.png, so it leaves that folder, while BBBB0001.png must stay for memo 2.
    const Memo moving = put(yesterday, StorageTestKit::memo(1, QStringLiteral("moving"),
                                                            {QStringLiteral("AAAA0001.png"), QStringLiteral("BBBB0001.png")}));
    put(yesterday, StorageTestKit::memo(2, QStringLiteral("staying"), {QStringLiteral("BBBB0001.png")}));
    put(today, 4, QStringLiteral("today's"));
    int hookCalls = 0;
    model->setOnSavedSuccessfully([&] { ++hookCalls; });
    model->loadAllMemos();
    settle();

    model->moveMemo(moving, yesterday, today);

    // Read without settle(), as the move is complete on return. The moved memo is gone from the
    // list until the timeline is loaded again at the end of the test.
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"today's", "staying"}));
    // Today's highest number is 4, so the memo becomes 5 there; its old number 1 is not kept, but
    // its memoId is, which is what identifies it across days.
    const Memo moved = *onDisk(today, 5);
    EXPECT_EQ(moved.memoId, moving.memoId);
    EXPECT_FALSE(onDisk(yesterday, 1).has_value());
    EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(today, QStringLiteral("AAAA0001.png"))));
    EXPECT_FALSE(root.exists(StorageTestKit::dayRelative(yesterday, QStringLiteral("AAAA0001.png"))))
        << "no memo of the old day lists it any more";
    EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(yesterday, QStringLiteral("BBBB0001.png"))));
    const QStringList files = root.files();
    // The old copy is trashed, not deleted. Only the start and the end of its path are compared,
    // which leaves the part between them open.
    EXPECT_TRUE(std::any_of(files.cbegin(), files.cend(), [](const QString &file) {
        return file.startsWith(QStringLiteral(".trash/_attachments/")) && file.endsWith(QStringLiteral("AAAA0001.png"));
    }));
    // One hit with the new date shows that the entry for the old day was replaced; a leftover
    // entry would make two.
    EXPECT_EQ(index.search(QStringLiteral("moving"), 10).size(), 1);
    EXPECT_EQ(index.search(QStringLiteral("moving"), 10).at(0).date, today);
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saved(clock.now()));
    // One move counts as one save for the hook, although it touches two day folders.
    EXPECT_EQ(hookCalls, 1);

    model->loadAllMemos();
    settle();
    // Number 5 now stands before number 4 in today's part of the timeline, as higher numbers come
    // first within a day.
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"moving", "today's", "staying"}));
}

// The date popover's "完成" reports the day even when it is unchanged.
TEST_F(DayViewModelTest, AMoveWithinItsDayChangesNothing)
{
    put(today, 1, QStringLiteral("one"));
    const Memo two = put(today, 2, QStringLiteral("two"));
    put(today, 3, QStringLiteral("three"));
    int hookCalls = 0;
    model->setOnSavedSuccessfully([&] { ++hookCalls; });
    model->loadDay(today);
    settle();
    // Taken after loading has settled, so a difference found later can only come from the move.
    const auto before = StorageTestKit::snapshot(root);
    const DayViewModel::SaveState state = model->saveState();
    const QStringList shown = bodies(model->memos());

    model->moveMemo(two, today, today);

    EXPECT_EQ(StorageTestKit::snapshot(root), before);
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"three", "two", "one"})) << "the memo stays in the feed";
    EXPECT_EQ(bodies(model->memos()), shown);
    EXPECT_EQ(model->saveState(), state);
    // A move that writes nothing must not announce a save either, and the state keeps whatever it
    // was before the call.
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(index.search(QStringLiteral("two"), 10).size(), 1);
}

TEST_F(DayViewModelTest, ARefusedMoveChangesNothingAndSaysWhy)
{
    const Memo memo = put(yesterday, 1, QStringLiteral("original"));
    model->loadAllMemos();
    settle();
    Memo changedElsewhere = memo;
    changedElsewhere.body = QStringLiteral("changed elsewhere");
    // Written to disk behind the model's back, after loading. The memo handed to moveMemo() then
    // no longer matches its file, and the move is refused as a conflict instead of carrying the
    // old text to another day.
    put(yesterday, changedElsewhere);

    model->moveMemo(memo, yesterday, today);

    const QString message = QStringLiteral("修改日期失败：") + DataWriteCoordinator::WriteError::conflict().message();
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(message));
    EXPECT_EQ(model->lastError(), message);
    // The timeline keeps what it had loaded and does not pick up the foreign change; the disk
    // keeps the foreign change.
    EXPECT_EQ(bodies(model->allMemos()), QStringList{"original"});
    EXPECT_EQ(onDisk(yesterday, 1), changedElsewhere);
    // Today has no memos, so a move that went through would have taken number 1 there.
    EXPECT_FALSE(onDisk(today, 1).has_value());
}

// Removing an attachment that is a link to a file outside the root, as a card or the focus
// editor does: the save keeps a plain copy beside the versions, read through the link, and
// only the link goes to the attachment trash; the file it leads to stays as it was.
TEST_F(DayViewModelTest, RemovingAnAttachmentLinkedOutOfTheRootSavesAndTrashesOnlyTheLink)
{
    const TempRoot outside;
    outside.write(QStringLiteral("photo.png"), QByteArray("outside photo"));
    Memo memo = StorageTestKit::memo(1, QStringLiteral("with a linked photo"), {QStringLiteral("photo.png")});
    put(today, memo);
    const QString linkPath = root.filePath(StorageTestKit::dayRelative(today, QStringLiteral("photo.png")));
    // The day folder holds a link in place of the picture, so reading the attachment leads outside
    // the root.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("photo.png")), linkPath));
    Memo removed = memo;
    removed.setAttachments({});

    // The third argument is the memo as it was before the edit; the attachment missing from the
    // new one is what the save has to keep a copy of.
    const QFuture<void> save = model->saveMemoAsync(removed, today, memo);
    settle();
    ASSERT_TRUE(save.isFinished());
    EXPECT_EQ(failureOf(save), QString());
    EXPECT_EQ(onDisk(today, 1), removed);
    const QStringList copies = root.files().filter(QRegularExpression(QStringLiteral("^\\.versions/.*/attachments/photo\\.png$")));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(root.read(copies.first()), QByteArray("outside photo"));

    // Comes after the save: by then no memo of the day lists the name, so the entry may go.
    QFuture<void> trashed = model->attachmentManager().trashUnlistedFiles({QStringLiteral("photo.png")}, today);
    trashed.waitForFinished();
    // isSymLink() looks at the entry itself, whereas an existence check would follow the link to
    // the outside file.
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
    EXPECT_EQ(outside.files(), QStringList{QStringLiteral("photo.png")});
    EXPECT_EQ(outside.read(QStringLiteral("photo.png")), QByteArray("outside photo"));
}
