/*
 * Creates memos and sends edits through the view model and checks that the reported outcome agrees
 * with the disk. createCompleteMemo() and saveMemoAsync() return futures, which await() brings to
 * their end by releasing the held jobs; after that the tests compare the file, the timeline, the
 * save state and the failure text. The last two tests use MemoStore::setAfterWrite() to disturb a
 * day folder or throw just after a memo is written. That hook is shared by the whole process, so
 * it has to be cleared before the variables it refers to go away.
 */
#include "support/DayViewModelFixture.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/MemoStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <optional>
#include <string>

namespace {

const QDate yesterday(2025, 3, 13);
// Also the base from which the last two tests count up a fresh day for each case; ten cases end on
// 11 March, short of `yesterday`.
const QDate earlier(2025, 3, 1);

// Waits on the main thread, releasing held jobs, until the future has finished.
template <typename T>
void await(DayViewModelTest &test, const QFuture<T> &future)
{
    // The finished state is asserted rather than waited for: a blocking wait on this thread could
    // not release the jobs the future depends on.
    test.settle();
    ASSERT_TRUE(future.isFinished());
}

// The text "sent" sent as the composer sends it: as the edit of `before`, else as a new memo
// of `day`.
QFuture<void> sendText(DayViewModel &model, const QDate &day, const std::optional<Memo> &before)
{
    // The memo as it was goes along with the change, so the save can tell an edit from a file that
    // changed meanwhile.
    if (before) {
        Memo changed = *before;
        changed.body = QStringLiteral("sent");
        return model.saveMemoAsync(changed, day, before);
    }
    DayViewModel::CompleteMemo content;
    content.body = QStringLiteral("sent");
    content.date = day;
    content.fallbackDate = day;
    // Dropping the memo from the future gives both ways of sending one type, so callers can treat
    // a new memo and an edit alike. Success and failure carry over.
    return QFuture<void>(model.createCompleteMemo(content));
}

} // namespace

TEST_F(DayViewModelTest, ANewMemoTakesTheNextNumberAndShowsFirstWhateverTheTimeline)
{
    put(yesterday, 1, QStringLiteral("first"));
    put(yesterday, 2, QStringLiteral("second"));
    // Leaves a gap after 2. The next number follows the highest one in the day, so the new memo
    // becomes 906 and not 3.
    put(yesterday, 905, QStringLiteral("from the bot"));
    put(today, 1, QStringLiteral("today's"));
    int hookCalls = 0;
    model->setOnSavedSuccessfully([&] { ++hookCalls; });
    // Loads today alone: the three memos of yesterday stay out of the timeline, which is why it
    // holds two entries after the creation, today's and the new one.
    model->loadDay(today);
    settle();

    DayViewModel::CompleteMemo content;
    content.body = QStringLiteral("new memo");
    content.tags = {QStringLiteral("idea")};
    content.mood = 4;
    content.date = yesterday;
    content.fallbackDate = yesterday;
    const QFuture<Memo> creation = model->createCompleteMemo(content);
    // The state changes within the call itself, before a background job has run, so the composer
    // can show it at once.
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saving());
    await(*this, creation);

    const Memo memo = creation.result();
    EXPECT_EQ(memo.seqNumber, 906);
    EXPECT_EQ(onDisk(yesterday, 906), memo);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^memo_[0-9a-f]{32}$")).match(memo.memoId.value_or(QString())).hasMatch());
    EXPECT_EQ(memo.schemaVersion, 2);
    // A new memo has one moment for both; they part with the first edit.
    EXPECT_EQ(memo.createdAt, memo.updatedAt);
    EXPECT_EQ(memo.source, QStringLiteral("zavelo"));
    EXPECT_EQ(memo.time, QStringLiteral("10:00")) << "the clock time, although the memo is for yesterday";
    EXPECT_EQ(memo.tags, QStringList{QStringLiteral("idea")});
    EXPECT_EQ(memo.mood, 4);
    EXPECT_TRUE(memo.attachments().isEmpty());

    ASSERT_EQ(model->allMemos().size(), 2);
    EXPECT_EQ(model->allMemos().at(0).date, yesterday);
    EXPECT_EQ(model->allMemos().at(0).memo, memo) << "inserted first, though the day shown is today";
    EXPECT_EQ(model->displayMemos().at(0).memo, memo);
    EXPECT_EQ(bodies(model->memos()), QStringList{QStringLiteral("today's")}) << "the day's list is not changed";
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saved(clock.now()));
    // The hook runs once for the creation; the puts above go straight to disk and do not count.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(index.search(QStringLiteral("new memo"), 10).size(), 1);
}

TEST_F(DayViewModelTest, PendingAttachmentsAreCopiedIntoTheMemosDayBeforeItIsWritten)
{
    const auto file = [this](const QDate &day, const QString &name, const QByteArray &content) {
        root.write(StorageTestKit::dayRelative(day, name), content);
    };
    struct Case {
        const char *name;
        QStringList attachments;
        QHash<QString, QDate> sourceDates;
        QString failure; // empty: the memo is written
    };
    // The files are laid out once for the whole table. DDDD0001.png exists in both days with
    // different bytes, and EEEE0001.png exists nowhere.
    file(today, QStringLiteral("AAAA0001.png"), "here already");
    file(yesterday, QStringLiteral("BBBB0001.m4a"), "recorded yesterday");
    file(earlier, QStringLiteral("CCCC0001.pdf"), "picked earlier");
    file(yesterday, QStringLiteral("DDDD0001.png"), "one picture");
    file(today, QStringLiteral("DDDD0001.png"), "another picture");
    // An attachment is looked for in the day its name has in sourceDates, else in the fallback
    // day, here yesterday. So BBBB0001.m4a is found without an entry, while CCCC0001.pdf needs the
    // one naming its day.
    const QList<Case> cases{
        {"none", {}, {}, {}},
        {"already in the day", {QStringLiteral("AAAA0001.png")}, {{QStringLiteral("AAAA0001.png"), today}}, {}},
        {"from the fallback day", {QStringLiteral("BBBB0001.m4a")}, {}, {}},
        {"from a named day",
         {QStringLiteral("CCCC0001.pdf")},
         {{QStringLiteral("CCCC0001.pdf"), earlier}},
         {}},
        {"another file of that name in the day", {QStringLiteral("DDDD0001.png")}, {},
         AttachmentManager::differentFileInTargetDayMessage()},
        {"source gone", {QStringLiteral("EEEE0001.png")}, {}, AttachmentManager::ImportError::fileNotFound().message()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, since the memos and copies of earlier cases stay in the root.
        const QStringList filesBefore = root.files();
        DayViewModel::CompleteMemo content;
        content.body = QStringLiteral("with attachments");
        content.attachments = c.attachments;
        content.sourceDates = c.sourceDates;
        content.date = today;
        content.fallbackDate = yesterday;
        const QFuture<Memo> creation = model->createCompleteMemo(content);
        await(*this, creation);

        EXPECT_EQ(failureOf(creation), c.failure);
        // Attachments are dealt with before the memo is written, so a failure there must leave the
        // root as it was, with no memo pointing to a file that is missing.
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(root.files(), filesBefore) << "no memo file, nothing copied";
            EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(c.failure));
            EXPECT_EQ(model->lastError(), std::nullopt) << "the composer shows the error";
            continue;
        }
        const Memo memo = creation.result();
        EXPECT_EQ(memo.attachments(), c.attachments);
        for (const QString &name : c.attachments) {
            EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(today, name))) << name.toStdString();
            // The same lookup as in the model: the named day, else the fallback. For AAAA0001.png
            // source and target are one folder, and nothing needs copying.
            const QDate source = c.sourceDates.value(name, yesterday);
            EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(source, name))) << "copied, not moved";
        }
    }
    // The refused case must not have overwritten the picture that was in the day first.
    EXPECT_EQ(root.read(StorageTestKit::dayRelative(today, QStringLiteral("DDDD0001.png"))), "another picture");
}

TEST_F(DayViewModelTest, ACreationThatARestoreOvertakesFailsThoughTheFileExists)
{
    DayViewModel::CompleteMemo content;
    content.body = QStringLiteral("late");
    content.date = today;
    content.fallbackDate = today;
    const QFuture<Memo> creation = model->createCompleteMemo(content);
    // Runs the background part, which writes the file, but leaves the completion on the main
    // thread undone. Freezing the writes between the two is the restore overtaking the creation;
    // settling first would let it succeed.
    background->runAll();
    writes().freeze();
    await(*this, creation);

    const QString maintenance = DataWriteCoordinator::WriteError::maintenance().message();
    EXPECT_EQ(failureOf(creation), maintenance);
    EXPECT_EQ(model->saveState(), DayViewModel::SaveState::failed(maintenance));
    // The file is there as number 1, yet the memo is kept out of the timeline, because the
    // creation was reported as failed.
    EXPECT_TRUE(onDisk(today, 1).has_value());
    EXPECT_TRUE(model->allMemos().isEmpty());
}

TEST_F(DayViewModelTest, ANewMemoBeyondTheFirstPageKeepsThePageAtFifty)
{
    // Exactly one page of fifty, so that a single further memo is enough to spill over.
    for (int seq = 1; seq <= 50; ++seq)
        put(yesterday, seq, QStringLiteral("old %1").arg(seq));
    model->loadAllMemos();
    settle();
    EXPECT_FALSE(model->canLoadMoreDisplayMemos());

    DayViewModel::CompleteMemo content;
    content.body = QStringLiteral("newest");
    content.date = today;
    content.fallbackDate = today;
    await(*this, model->createCompleteMemo(content));

    // The full list grows to 51 while the page stays at 50: the newest enters at the top, the
    // oldest drops off the end, and there is something to load again.
    EXPECT_EQ(model->allMemos().size(), 51);
    EXPECT_EQ(model->displayMemos().size(), 50);
    EXPECT_EQ(model->displayMemos().at(0).memo->body, QStringLiteral("newest"));
    EXPECT_TRUE(model->canLoadMoreDisplayMemos());
}

// A day folder linked out of the data folder shows its memos, but a memo sent or moved
// into it is refused before anything is written, and the text says the link is why.
TEST_F(DayViewModelTest, ASendOrMoveIntoADayLinkedOutOfTheRootNamesTheLinkedDay)
{
    const TempRoot outside;
    const Memo linked = StorageTestKit::memo(1, QStringLiteral("kept elsewhere"));
    StorageTestKit::put(outside, today, linked);
    // Today's folder in the root is itself the link, so anything written to that day would land in
    // the other root.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("2025-03-14")), root.filePath(QStringLiteral("2025-03-14"))));
    const Memo moving = put(yesterday, 1, QStringLiteral("to move"));
    root.write(StorageTestKit::dayRelative(yesterday, QStringLiteral("AAAA0001.png")), QByteArray("picture"));
    model->loadAllMemos();
    settle();
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{QStringLiteral("kept elsewhere"), QStringLiteral("to move")}));
    // Both sides are recorded, as a write through the link shows outside and a stray copy or
    // trashed file shows in the root.
    const QStringList outsideBefore = outside.files();
    const QStringList rootBefore = root.files();
    const QString linkedDay =
        QStringLiteral("日期目录“2025-03-14”是通向数据目录之外的符号链接，其中的笔记只能查看，不能写入、移动或删除");

    DayViewModel::CompleteMemo content;
    content.body = QStringLiteral("sent");
    // Lies in the fallback day and would have to be copied into the linked one. The refusal has to
    // come before that copy.
    content.attachments = {QStringLiteral("AAAA0001.png")};
    content.date = today;
    content.fallbackDate = yesterday;
    const QFuture<Memo> creation = model->createCompleteMemo(content);
    await(*this, creation);
    EXPECT_EQ(failureOf(creation), linkedDay);

    model->moveMemo(moving, yesterday, today);
    // The same reason as for the send, but behind the prefix for a failed change of date, and
    // reported through lastError because moveMemo() returns no future here.
    EXPECT_EQ(model->lastError(), QStringLiteral("修改日期失败：") + linkedDay);

    EXPECT_EQ(outside.files(), outsideBefore);
    EXPECT_EQ(root.files(), rootBefore);
}

// A day folder swapped right after a send wrote its memo, as another process could swap it:
// the send is reported saved exactly when its memo was written, a new memo and an edit alike.
// Reported failed while written, the composer would keep the text and a second send write it
// twice.
TEST_F(DayViewModelTest, ASendIsReportedSavedExactlyWhenItsMemoWasWrittenWhateverBecameOfItsDayFolder)
{
    const QDate otherDay(2025, 2, 1);
    // Gives the other day a 001.md of its own. With the day linked there, a check by path and
    // number alone would find a memo, but the wrong one.
    put(otherDay, 1, QStringLiteral("another day's"));
    // Creates `archive` as well, which the renames below need, since renaming does not make
    // missing parent folders.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("archive/empty")));
    // Builds the change for a swap: the folder moves away and, if a target is given, a link to it
    // takes its place. The target is captured by value because the returned function outlives this
    // call.
    const auto moveAndLink = [this](const QString &target) {
        return [this, target](const QString &dayFolder, const QString &movedTo) {
            ASSERT_TRUE(QDir().rename(dayFolder, movedTo));
            if (!target.isEmpty()) {
                ASSERT_TRUE(QFile::link(root.filePath(target), dayFolder));
            }
        };
    };
    struct Swap {
        const char *name;
        // Done to the day folder right after the write; the folder is to end up at `movedTo`.
        std::function<void(const QString &dayFolder, const QString &movedTo)> change;
        // Whether the written file still exists at `movedTo` afterwards, and so whether the send
        // has to be reported as saved.
        bool memoStays;
    };
    const Swap swaps[] = {
        {"the day a link to where its folder went",
         [](const QString &dayFolder, const QString &movedTo) {
             ASSERT_TRUE(QDir().rename(dayFolder, movedTo));
             ASSERT_TRUE(QFile::link(movedTo, dayFolder));
         },
         true},
        {"the day a link to an empty folder", moveAndLink(QStringLiteral("archive/empty")), true},
        {"the day a link to another day's folder with a memo of that number", moveAndLink(QStringLiteral("2025-02-01")),
         true},
        {"the folder moved away, nothing in its place", moveAndLink(QString()), true},
        {"the memo removed and its folder moved away",
         [](const QString &dayFolder, const QString &movedTo) {
             ASSERT_TRUE(QFile::remove(dayFolder + QStringLiteral("/001.md")));
             ASSERT_TRUE(QDir().rename(dayFolder, movedTo));
         },
         false},
    };
    QDate day = earlier;
    for (const bool edit : {false, true}) {
        for (const Swap &swap : swaps) {
            SCOPED_TRACE(std::string(edit ? "an edit, " : "a new memo, ") + swap.name);
            // A fresh day for each case, so the memo is number 1 every time and earlier swaps
            // leave no link in its way.
            day = day.addDays(1);
            const QString movedTo = QStringLiteral("archive/") + day.toString(Qt::ISODate);
            std::optional<Memo> before;
            if (edit)
                before = put(day, 1, QStringLiteral("before"));
            int swapped = 0;
            MemoStore::setAfterWrite([&](const QString &dayFolder) {
                // Acts on the first write to this day alone. Later writes, or writes to other
                // days, pass untouched, and the count checked below proves that the swap did take
                // place.
                if (swapped > 0 || dayFolder != paths.dayDir(day))
                    return;
                ++swapped;
                swap.change(dayFolder, root.filePath(movedTo));
            });
            // Clears the hook at the end of the round, also when an assertion ends the test early;
            // it refers to `day`, `swap` and `swapped`, which do not outlive it.
            const auto endHook = qScopeGuard([] { MemoStore::setAfterWrite({}); });

            const QFuture<void> send = sendText(*model, day, before);
            await(*this, send);
            EXPECT_EQ(swapped, 1);

            const QString file = movedTo + QStringLiteral("/001.md");
            // Looks at the place the folder went to, not through the day's path, which may now
            // lead elsewhere. The body must be "sent": for an edit, a file still holding "before"
            // would not count as written.
            const bool written = QFile::exists(root.filePath(file))
                && MemoStore::parseMemoFile(QString::fromUtf8(root.read(file)), 1).body == QStringLiteral("sent");
            EXPECT_EQ(written, swap.memoStays);
            if (written) {
                EXPECT_EQ(failureOf(send), QString());
                EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saved(clock.now()));
            } else {
                // With the file removed the send must not claim success, whether the memo was new
                // or edited.
                EXPECT_EQ(failureOf(send), DataWriteCoordinator::WriteError::missingMemo().message());
            }
        }
    }
}

// A write that fails after its file is written (here the folder's sync) leaves its outcome
// unknown, and the disk tells it: with the memo there as written, the write is reported saved
// (reported failed, the composer would keep the text and a second send write it twice); with
// the file gone, it fails.
TEST_F(DayViewModelTest, AWriteFailingAfterItsFileIsWrittenIsReportedAsTheDiskHasIt)
{
    // Covers an early exit from the test; in the normal course each round clears the hook itself.
    const auto endHook = qScopeGuard([] { MemoStore::setAfterWrite({}); });
    QDate day = earlier;
    for (const bool edit : {false, true}) {
        for (const bool fileStays : {true, false}) {
            SCOPED_TRACE(std::string(edit ? "an edit, " : "a new memo, ") + (fileStays ? "written" : "gone"));
            day = day.addDays(1);
            std::optional<Memo> before;
            if (edit)
                before = put(day, 1, QStringLiteral("before"));
            MemoStore::setAfterWrite([&](const QString &dayFolder) {
                // Removing the file before the throw gives the second outcome: the same error, but
                // nothing on disk to show for the write.
                if (!fileStays)
                    QFile::remove(dayFolder + QStringLiteral("/001.md"));
                // Thrown once the file is in place, so the error alone does not tell whether the
                // text was kept; the model has to look at the disk.
                throw FileError(FileError::Kind::writeFailed, QStringLiteral("磁盘同步失败"), EIO);
            });
            const QFuture<void> send = sendText(*model, day, before);
            await(*this, send);
            // Cleared once the send has finished, before the next round puts its own memo, so the
            // failure hits nothing but the send.
            MemoStore::setAfterWrite({});

            if (fileStays) {
                // The error is dropped altogether here, as the text is on disk and a failure would
                // invite a second send.
                EXPECT_EQ(failureOf(send), QString());
                EXPECT_EQ(onDisk(day, 1)->body, QStringLiteral("sent"));
                EXPECT_EQ(model->saveState(), DayViewModel::SaveState::saved(clock.now()));
            } else {
                // Compared by content, not for equality, as the message may have more around the
                // cause. The cause itself has to reach the user.
                EXPECT_TRUE(failureOf(send).contains(QStringLiteral("磁盘同步失败"))) << failureOf(send).toStdString();
                EXPECT_EQ(model->saveState().kind, DayViewModel::SaveState::Kind::failed);
            }
        }
    }
}
