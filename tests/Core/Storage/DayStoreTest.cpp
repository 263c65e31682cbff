/*
 * Drives DayStore on real folders under a temporary root and checks both what it returns and what
 * it leaves on disk. Valid memos are set up with put and raw bytes with root.write; an operation
 * then runs, and the listing, the files or a snapshot taken beforehand is compared. Refusals are
 * caught by their type and followed by such a comparison, so a change that half happened shows.
 * The later tests put a symbolic link in place of a day folder and expect the same changes to work
 * or to be refused depending on where the link leads. Some tests alter the disk in the middle of
 * an operation through hooks.
 */
#include "Core/Storage/DayStore.h"

#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/Search/TimelineQueryStore.h"
#include "Core/Storage/SyncCalls.h"
#include "Core/Storage/VersionStore.h"
#include "support/LogCapture.h"
#include "support/StorageTestKit.h"
#include "support/UnlistableFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace StorageTestKit;
using WriteError = DataWriteCoordinator::WriteError;

// Keeps the order and the repeats of the listing, so comparing with {5, 5, 1} checks the sorting
// and the duplicates along with the numbers.
QList<int> numbers(const QList<Memo> &memos)
{
    QList<int> result;
    for (const Memo &m : memos)
        result.append(m.seqNumber);
    return result;
}

// Used where numbers alone cannot tell which memo got which place, as after a move into a day that
// already has a memo 1.
QStringList bodies(const QList<Memo> &memos)
{
    QStringList result;
    for (const Memo &m : memos)
        result.append(m.body);
    return result;
}

// The listing and the next number follow different rules. A file whose name gives a usable number
// raises the next number even if no memo can be read for it: a lone 5.md lists nothing, yet the
// next memo gets 6.
TEST(DayStore, ListsAndNumbersTheMemosOfADay)
{
    // The absurd numbers begin one above the largest int (2147483647), go on to the largest signed
    // 64-bit value and end beyond 64 bits. A parser that wrapped or clamped at either width would
    // list them or move the next number; here 002.md alone counts and the next number stays 3.
    const struct {
        const char *what;
        QStringList files;       // memo files (valid memos) in the day folder
        QStringList otherFiles;  // anything else in the day folder
        // In the order the store returns them, highest number first.
        QList<int> listed;
        // One above the highest number in use. Gaps are not filled: 1, 2 and 10 give 11, not 3.
        int next;
    } cases[] = {
        {"plain", {"001.md", "002.md", "010.md"}, {}, {10, 2, 1}, 11},
        {"outside writer", {"001.md", "905.md"}, {}, {905, 1}, 906},
        {"only attachments", {}, {"A1B2C3D4.png"}, {}, 1},
        {"not zero-filled", {}, {"5.md"}, {}, 6},
        // Each file names a memo: the one of its number's own file, so 005.md is listed
        // once for every spelling beside it.
        {"one number, three spellings", {"005.md"}, {"5.md", "+5.md"}, {5, 5, 5}, 6},
        {"odd names", {"002.md"}, {"0.md", "-3.md", "abc.md", "1a.md", "4.MD", ".7.md"}, {2}, 3},
        {"absurd numbers", {"002.md"}, {"2147483648.md", "9223372036854775807.md", "99999999999999999999.md"}, {2}, 3},
    };
    for (const auto &c : cases) {
        TempRoot root;
        DayStore store{DiskPaths(root.path())};
        // The number comes from the first three characters of the name ("010" gives 10), so
        // `files` has to hold zero-filled names of three digits.
        for (const QString &file : c.files)
            put(root, day1, memo(file.left(3).toInt(), QStringLiteral("memo ") + file));
        // This text does not parse as a memo, so whatever is listed for such a name was not read
        // from the file itself.
        for (const QString &file : c.otherFiles)
            root.write(dayRelative(day1, file), QByteArray("not a memo of this day"));
        if (c.files.isEmpty() && c.otherFiles.isEmpty())
            QDir(root.path()).mkpath(QStringLiteral("2024-03-05"));
        EXPECT_EQ(numbers(store.listMemos(day1)), c.listed) << c.what;
        EXPECT_EQ(store.nextSeqNumber(day1), c.next) << c.what;
    }

    // A day whose folder does not exist is an empty day: no memos, no error, and numbering starts
    // at 1.
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    EXPECT_TRUE(store.listMemos(day1).isEmpty());
    EXPECT_EQ(store.nextSeqNumber(day1), 1);
    // The largest int is still a valid memo number and is listed. What fails is asking for the
    // number after it, so both nextSeqNumber and createMemo throw instead of wrapping round to a
    // negative number.
    put(root, day1, memo(std::numeric_limits<int>::max(), QStringLiteral("the last number")));
    EXPECT_EQ(numbers(store.listMemos(day1)), QList<int>({std::numeric_limits<int>::max()}));
    EXPECT_THROW(store.nextSeqNumber(day1), DayStore::SequenceExhausted);
    EXPECT_THROW(store.createMemo(day1, {.body = QStringLiteral("x")}), DayStore::SequenceExhausted);
}

// A day is listed when the root has a folder whose name is a real date and which directly holds a
// visible .md file. The file's content plays no part. The entries below each miss one of these
// conditions, apart from the first two.
TEST(DayStore, DaysAreTheDateFoldersThatHoldAMemoFile)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // A root that is not there gives an empty list, not an exception.
    EXPECT_TRUE(DayStore(DiskPaths(root.filePath(QStringLiteral("missing")))).listAllDates().isEmpty());

    root.write(QStringLiteral("2024-03-06/001.md"), QByteArray("even a broken file counts"));
    root.write(QStringLiteral("2023-12-31/007.md"), QByteArray("x"));
    // This day, the one with the hidden file and the empty one are told apart from the real ones
    // only by looking inside, so they are missing from listAllDates but present in listDayFolders.
    root.write(QStringLiteral("2024-03-07/A1B2C3D4.png"), QByteArray("attachments only"));
    root.write(QStringLiteral("2024-03-08/.hidden.md"), QByteArray("hidden"));
    QDir(root.path()).mkpath(QStringLiteral("2024-03-09"));
    root.write(QStringLiteral("notes/001.md"), QByteArray("x"));
    root.write(QStringLiteral("archive/2024-01-01/001.md"), QByteArray("x"));
    // listDayFolders judges the name alone and so returns this entry although it is a file. Its
    // callers cannot take each result for a folder that can be opened.
    root.write(QStringLiteral("2024-01-02"), QByteArray("a file named like a day"));
    // The name has the shape of a day, but February 2024 ends on the 29th, so both lists leave it
    // out.
    root.write(QStringLiteral("2024-02-30/001.md"), QByteArray("no such date"));
    root.write(QStringLiteral("_config/2024-01-03/001.md"), QByteArray("x"));
    root.write(QStringLiteral(".trash/2024-01-04/001.md"), QByteArray("x"));
    root.write(QStringLiteral(".hidden-day/001.md"), QByteArray("x"));

    // The dates come back in ascending order, the reverse of the memos within a day.
    EXPECT_EQ(store.listAllDates(), QList<QDate>({QDate(2023, 12, 31), QDate(2024, 3, 6)}));
    // Without looking inside: every root entry named as a real date.
    EXPECT_EQ(store.listDayFolders(), QList<QDate>({QDate(2023, 12, 31), QDate(2024, 1, 2), QDate(2024, 3, 6),
                                                    QDate(2024, 3, 7), QDate(2024, 3, 8), QDate(2024, 3, 9)}));
}

TEST(DayStore, ABrokenMemoFileIsLoggedSkippedAndNeverRewritten)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    put(root, day1, memo(1, QStringLiteral("fine")));
    put(root, day1, memo(3, QStringLiteral("fine too")));
    // The header is properly delimited, but its bracket is never closed, so the failure comes from
    // parsing the header and not from a missing one.
    const QByteArray broken("---\ntime: [unclosed\n---\n\nbody");
    root.write(dayRelative(day1, QStringLiteral("002.md")), broken);

    // Capturing starts right before the listing, so the single error counted below belongs to this
    // one pass over the day.
    LogCapture log;
    EXPECT_EQ(numbers(store.listMemos(day1)), QList<int>({3, 1}));
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("DayStore.listMemos: 跳过无法解析的 memo 文件"))) << errors.first().toStdString();
    // Compared byte for byte: the user can still repair the text by hand, which a rewrite or a
    // clean-up by the listing would prevent.
    EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("002.md"))), broken);
    // A new memo still goes above it.
    EXPECT_EQ(store.nextSeqNumber(day1), 4);
}

// Another writer's 5.md beside 005.md: the listing gives the memo of 005.md once for each
// file, while the views keyed by day and number (the day's feed, the index and its
// timelines) show it once. A broken 005.md is logged for each file that names it.
TEST(DayStore, AMemoNamedByTwoFilesIsListedTwiceAndShownOnce)
{
    TempRoot root;
    const DiskPaths paths(root.path());
    DayStore store{paths};
    put(root, day1, memo(1, QStringLiteral("一")));
    put(root, day1, memo(5, QStringLiteral("五")));
    // Text that cannot be parsed, so a listing that opened this file instead of 005.md would give
    // one entry for number 5, not two.
    root.write(dayRelative(day1, QStringLiteral("5.md")), QByteArray("not read: 5 is 005.md"));

    const QList<Memo> listed = store.listMemos(day1);
    ASSERT_EQ(numbers(listed), QList<int>({5, 5, 1}));
    EXPECT_EQ(listed[0].body, QStringLiteral("五"));
    // Equality of memos leaves the run-time id out, which is why these two compare equal although
    // the next check finds different ids. Code that has to tell the two entries apart must compare
    // `id` itself.
    EXPECT_EQ(listed[0], listed[1]);
    EXPECT_NE(listed[0].id, listed[1].id) << "two entries, two run-time identities";

    // Created once both files are in place, so the index meets the doubled number when it reads
    // the day.
    SearchIndex index(paths);
    const TimelineQueryStore timelines(store, &index);
    EXPECT_EQ(numbers(timelines.visibleMemos(day1)), QList<int>({5, 1}));
    QList<int> timeline;
    for (const MemoEntry &entry : timelines.visibleEntries())
        timeline.append(entry.memo->seqNumber);
    EXPECT_EQ(timeline, QList<int>({5, 1}));

    // Both names lead to this one file. Once it is broken, number 5 disappears from the listing
    // altogether, and the error is logged twice, once for 005.md and once for 5.md.
    root.write(dayRelative(day1, QStringLiteral("005.md")), QByteArray("---\ntime: [unclosed\n---\n\nbody"));
    const LogCapture log;
    EXPECT_EQ(numbers(store.listMemos(day1)), QList<int>{1});
    EXPECT_EQ(log.lines(QtCriticalMsg).size(), 2) << log.lines(QtCriticalMsg).join(QLatin1Char('\n')).toStdString();
}

TEST(DayStore, CreatedMemosCarryIdentityTimesAndTheNextNumber)
{
    TempRoot root;
    // A fixed clock makes the timestamps predictable. The 30 seconds are there to show that `time`
    // is cut to hours and minutes: 09:41:30 becomes 09:41.
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 41, 30)));
    DayStore store(DiskPaths(root.path()), clock.clock());
    // The number continues from the highest file in the folder, so the first new memo gets 5 and
    // not 1.
    put(root, day1, memo(4, QStringLiteral("existing")));

    const Memo created = store.createMemo(day1, {.body = QStringLiteral("新的想法 #灵感"),
                                                 .tags = {QStringLiteral("灵感")},
                                                 .attachments = {QStringLiteral("A1B2C3D4.png")},
                                                 .source = QStringLiteral("feishu"),
                                                 .sourceId = QStringLiteral("om_1")});
    EXPECT_EQ(created.seqNumber, 5);
    // A missing identity turns into an empty string here, which fails the pattern instead of
    // throwing on an empty optional.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^memo_[0-9a-f]{32}$"), QRegularExpression::UseUnicodePropertiesOption)
                    .match(created.memoId.value_or(QString()))
                    .hasMatch());
    EXPECT_EQ(created.schemaVersion, 2);
    EXPECT_EQ(created.createdAt, Memo::isoTimestamp(clock.now()));
    // Both times come from one reading, so a memo that was never edited can be recognised by the
    // two being equal.
    EXPECT_EQ(created.updatedAt, created.createdAt);
    EXPECT_EQ(created.time, QStringLiteral("09:41"));
    EXPECT_EQ(created.source, QStringLiteral("feishu"));
    EXPECT_EQ(created.sourceId(), QStringLiteral("om_1"));
    EXPECT_FALSE(created.pinned);
    EXPECT_TRUE(created.attachmentDescriptions().isEmpty());

    // The read-back check the composer runs after every new memo.
    EXPECT_NO_THROW(store.validateUpdate(created, day1, created));
    // A time given by the caller wins over the clock, and a source left out is filled with the
    // default checked below. The number goes on to 6 because the memo created before is already on
    // disk.
    const Memo timed = store.createMemo(day1, {.body = QStringLiteral("b"), .time = QStringLiteral("23:05")});
    EXPECT_EQ(timed.seqNumber, 6);
    EXPECT_EQ(timed.time, QStringLiteral("23:05"));
    EXPECT_EQ(timed.source, QStringLiteral("zavelo"));
}

// The composer saves again after a reported failure: a memo that did land must be reported
// as saved, or the retry writes a second copy.
TEST(DayStore, ANewMemoWhoseDayFolderCannotBeFlushedIsSavedOnce)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    put(root, day1, memo(1, QStringLiteral("a")));
    // Declared outside the block so that the memo can be compared with the disk after the failing
    // flushes have ended.
    Memo created;
    {
        const LogCapture log;
        // While this object lives, flushing a folder fails but writing the memo file still works.
        // createMemo has to treat that as success with a log line, because the memo is already in
        // place.
        const SyncCalls::FailingFolderFlushes failing;
        EXPECT_NO_THROW(created = store.createMemo(day1, {.body = QStringLiteral("只写一次")}));
        EXPECT_TRUE(log.contains(QStringLiteral("无法刷新文件夹")));
    }
    EXPECT_EQ(created.seqNumber, 2);
    EXPECT_EQ(store.memoStore().read(day1, 2), created);
    // The complete list of files: the existing memo and one new one, with no second copy and no
    // temporary file left over.
    EXPECT_EQ(root.files(),
              (QStringList{dayRelative(day1, QStringLiteral("001.md")), dayRelative(day1, QStringLiteral("002.md"))}));
}

TEST(DayStore, NewAndMovedMemosPassOverANumberAnotherWriterTakesMeanwhile)
{
    const Memo moving = memo(1, QStringLiteral("mine"));
    const Memo theirs = memo(2, QStringLiteral("another window's memo"));
    const struct {
        const char *what;
        // Both operations write a memo under a new number in day 2, so they face the same race and
        // are held to the same result.
        std::function<Memo(DayStore &)> write;
    } cases[] = {
        {"create", [](DayStore &store) { return store.createMemo(day2, {.body = QStringLiteral("mine")}); }},
        {"move", [&](DayStore &store) { return store.moveMemo(moving, day1, day2); }},
    };
    for (const auto &c : cases) {
        TempRoot root;
        DayStore store{DiskPaths(root.path())};
        put(root, day1, moving);
        // Day 2 starts with number 1, so 2 is the number the store first chooses, and it is the
        // one the hook takes away.
        put(root, day2, memo(1, QStringLiteral("first")));
        // After the store has listed the day (next number 2), another process writes 002.md.
        SyncCalls::beforeNext([&] { put(root, day2, theirs); });

        const Memo written = c.write(store);
        // Number 2 was free when the day was listed and taken when the file was to be written, so
        // the store moves on to 3 instead of replacing the file or giving up.
        EXPECT_EQ(written.seqNumber, 3) << c.what;
        EXPECT_EQ(store.memoStore().read(day2, 2), theirs) << c.what;
        const std::optional<Memo> mine = store.memoStore().read(day2, 3);
        ASSERT_TRUE(mine) << c.what;
        EXPECT_EQ(mine->body, QStringLiteral("mine")) << c.what;
        // The returned memo has to carry the number it ended up with. With the first choice, 2,
        // the caller's next save would aim at the other writer's memo.
        EXPECT_EQ(*mine, written) << c.what;
    }
}

// The check reads the memo at the target day and number and compares two things: the baseline the
// edit started from, if one is given, and the identity. Each Memo below differs from the file in
// just what its row needs, so a refusal can be traced to one rule.
TEST(DayStore, TheUpdateCheckRefusesEveryStaleOrForeignWriteAndLeavesTheDiskAlone)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo stored = memo(1, QStringLiteral("on disk"));
    put(root, day1, stored);
    Memo legacy = memo(2, QStringLiteral("written before identities"));
    // No identity at all, which is a different state from the empty identity of the next memo. A
    // write may give this memo an identity.
    legacy.memoId.reset();
    put(root, day1, legacy);
    Memo blankIdentity = memo(3, QStringLiteral("header says id: ''"));
    blankIdentity.memoId = QString();
    put(root, day1, blankIdentity);
    // Makes sure that the empty identity survives writing and reading. If it came back as no
    // identity, the rows about it would merely repeat the legacy case.
    ASSERT_EQ(store.memoStore().read(day1, 3)->memoId, std::optional<QString>(QString()));

    Memo edited = stored;
    edited.body = QStringLiteral("edited");
    // The run-time id belongs to the object in memory and differs between two readings of one
    // file, so it must not make a baseline look stale.
    Memo sameButNewId = stored;
    sameButNewId.id = QUuid::createUuid();
    // Only the update time differs, with the body still equal, and that is enough for a conflict.
    // The comparison covers the whole memo, not just its text.
    Memo staleBaseline = stored;
    staleBaseline.updatedAt = QStringLiteral("2024-03-05T10:00:00+08:00");
    Memo foreign = edited;
    foreign.memoId = Memo::makeMemoId();
    Memo anonymous = edited;
    anonymous.memoId.reset();
    // Number 9 has no file in this day. An update must not create it, since the memo may have been
    // deleted or moved while it was being edited.
    Memo nowhere = edited;
    nowhere.seqNumber = 9;
    Memo legacyEdited = legacy;
    legacyEdited.memoId = Memo::makeMemoId();
    legacyEdited.body = QStringLiteral("edited legacy");
    Memo blankIdentityEdited = blankIdentity;
    blankIdentityEdited.memoId = Memo::makeMemoId();
    blankIdentityEdited.body = QStringLiteral("given an identity");
    Memo blankIdentityAnonymous = blankIdentityEdited;
    blankIdentityAnonymous.memoId.reset();
    Memo blankIdentityKept = blankIdentity;
    blankIdentityKept.body = QStringLiteral("still id: ''");

    const struct {
        const char *what;
        Memo memo;
        // The memo as the edit found it. Without one the comparison with the disk is skipped, but
        // the identity still has to match.
        std::optional<Memo> expected;
        // Empty for a write that is accepted.
        std::optional<WriteError::Kind> error;
        const char *message;
    } cases[] = {
        {"baseline differs only in run-time id", edited, sameButNewId, std::nullopt, ""},
        {"no baseline", edited, std::nullopt, std::nullopt, ""},
        {"file without identity", legacyEdited, legacy, std::nullopt, ""},
        // An empty identity is an identity: only the same one passes, or a new one given
        // by a write that started from exactly that file (the identity backfill).
        {"file with an empty identity, kept", blankIdentityKept, blankIdentity, std::nullopt, ""},
        {"file with an empty identity, given one from that file", blankIdentityEdited, blankIdentity, std::nullopt, ""},
        {"file with an empty identity, given one without a baseline", blankIdentityEdited, std::nullopt,
         WriteError::Kind::identityChanged, "此位置已属于另一条笔记，已阻止覆盖。请重新打开原笔记。"},
        {"file with an empty identity, dropped", blankIdentityAnonymous, blankIdentity,
         WriteError::Kind::identityChanged, "此位置已属于另一条笔记，已阻止覆盖。请重新打开原笔记。"},
        {"stale baseline", edited, staleBaseline, WriteError::Kind::conflict,
         "笔记已在其他位置修改，已保留磁盘内容和当前草稿。请重新打开并核对两份内容。"},
        {"another identity", foreign, stored, WriteError::Kind::identityChanged,
         "此位置已属于另一条笔记，已阻止覆盖。请重新打开原笔记。"},
        {"identity dropped", anonymous, std::nullopt, WriteError::Kind::identityChanged,
         "此位置已属于另一条笔记，已阻止覆盖。请重新打开原笔记。"},
        {"no file", nowhere, std::nullopt, WriteError::Kind::missingMemo,
         "这条笔记已被删除或移动，未覆盖磁盘。请保留草稿并重新打开笔记。"},
    };
    for (const auto &c : cases) {
        if (!c.error) {
            // Accepted rows are checked but not written, so the three files stay the same for the
            // rows that follow.
            EXPECT_NO_THROW(store.validateUpdate(c.memo, day1, c.expected)) << c.what;
            continue;
        }
        // The check alone, the plain update and the commit must refuse in the same way. The
        // snapshot is compared after each of them, so a commit that kept a version before checking
        // would be noticed.
        const auto before = snapshot(root);
        using Operation = std::function<void()>;
        const Operation operations[] = {
            [&] { store.validateUpdate(c.memo, day1, c.expected); },
            [&] { store.updateMemo(c.memo, day1, c.expected); },
            [&] { store.commitMemo(c.memo, day1, c.expected); },
        };
        for (const Operation &operation : operations) {
            const std::optional<WriteError> error = caught<WriteError>(operation);
            ASSERT_TRUE(error) << c.what;
            EXPECT_EQ(error->kind(), *c.error) << c.what;
            EXPECT_EQ(error->message(), QString::fromUtf8(c.message)) << c.what;
            EXPECT_EQ(snapshot(root), before) << c.what;
        }
    }
}

TEST(DayStore, UpdatesWriteWithoutVersionsAndCommitsKeepTheReplacedState)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo original = memo(1, QStringLiteral("v0"));
    put(root, day1, original);

    Memo updated = original;
    updated.body = QStringLiteral("v1");
    // A plain update replaces the file and keeps nothing of the old one. "v0" is therefore gone
    // for good, and the commit below finds "v1" as the state to keep.
    store.updateMemo(updated, day1, original);
    EXPECT_FALSE(root.exists(QStringLiteral(".versions")));

    Memo committed = updated;
    committed.body = QStringLiteral("v2");
    store.commitMemo(committed, day1, updated);
    EXPECT_EQ(store.memoStore().read(day1, 1)->body, QStringLiteral("v2"));
    const VersionStore versions(DiskPaths(root.path()), store.memoStore());
    const QList<VersionEntry> entries = versions.listVersions(day1, 1, original.memoId);
    ASSERT_EQ(entries.size(), 1);
    // The version holds the state that was replaced ("v1"), not the one just written ("v2").
    EXPECT_EQ(entries.first().memo, updated);
    // Versions are filed under the memo's identity and not under its day and number, so the name
    // does not depend on where the memo lies.
    EXPECT_TRUE(entries.first().filename.startsWith(QStringLiteral("by-id/6d656d6f5f")));

    // Committing the unchanged state keeps no version.
    store.commitMemo(committed, day1, committed);
    // Baseline, new state and file are equal here, so there is no replaced state worth keeping and
    // the count stays at one.
    EXPECT_EQ(versions.listVersions(day1, 1, original.memoId).size(), 1);
}

TEST(DayStore, DeletingAMemoKeepsFilesOtherMemosStillListAndNeverLeavesTheDay)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // Each name stands for one rule: own.png goes with the memo, shared.png is kept for memo 2,
    // the two names that lead out of the day folder are left alone, and gone.png has no file,
    // which must not stop the deletion.
    const Memo doomed = memo(1, QStringLiteral("doomed"),
                             {QStringLiteral("own.png"), QStringLiteral("shared.png"), QStringLiteral("../outside.txt"),
                              QStringLiteral(".."), QStringLiteral("gone.png")});
    put(root, day1, doomed);
    put(root, day1, memo(2, QStringLiteral("neighbour"), {QStringLiteral("shared.png")}));
    root.write(dayRelative(day1, QStringLiteral("own.png")), QByteArray("o"));
    root.write(dayRelative(day1, QStringLiteral("shared.png")), QByteArray("s"));
    root.write(QStringLiteral("outside.txt"), QByteArray("not the day's"));

    // A caller with an outdated view must not delete what it has not seen. The refusal comes
    // before the first file is touched, as the equal snapshot shows.
    Memo stale = doomed;
    stale.body = QStringLiteral("changed elsewhere");
    const auto before = snapshot(root);
    EXPECT_EQ(caught<WriteError>([&] { store.deleteMemo(day1, stale); })->kind(), WriteError::Kind::conflict);
    EXPECT_EQ(snapshot(root), before);

    store.deleteMemo(day1, doomed);
    // The complete list of files, hidden folders included: the memo and own.png are neither in the
    // trash nor among the versions. Deleting is final, unlike trashMemo.
    EXPECT_EQ(root.files(), QStringList({QStringLiteral("2024-03-05/002.md"), QStringLiteral("2024-03-05/shared.png"),
                                         QStringLiteral("outside.txt")}));
}

TEST(DayStore, DeletingNextToAnUnreadableMemoKeepsEveryAttachment)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo doomed = memo(1, QStringLiteral("doomed"), {QStringLiteral("maybe-shared.png")});
    put(root, day1, doomed);
    // The store cannot tell which attachments this file lists. It might name maybe-shared.png, so
    // while one memo of the day is unreadable the deletion removes the memo file and no
    // attachment.
    root.write(dayRelative(day1, QStringLiteral("002.md")), QByteArray("broken: no frontmatter"));
    root.write(dayRelative(day1, QStringLiteral("maybe-shared.png")), QByteArray("m"));
    store.deleteMemo(day1, doomed);
    EXPECT_FALSE(root.exists(dayRelative(day1, QStringLiteral("001.md"))));
    EXPECT_TRUE(root.exists(dayRelative(day1, QStringLiteral("maybe-shared.png"))));
}

TEST(DayStore, MovingAMemoTakesItsFilesAlongAndLeavesSharedOnesBehind)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // own.png belongs to this memo alone, while shared.png is also listed by memo 1, which stays.
    // The first has to leave day 1; the second has to exist in both days afterwards.
    const Memo moving = memo(3, QStringLiteral("moving"), {QStringLiteral("own.png"), QStringLiteral("shared.png")});
    put(root, day1, moving);
    put(root, day1, memo(1, QStringLiteral("stays"), {QStringLiteral("shared.png")}));
    put(root, day2, memo(4, QStringLiteral("already there")));
    root.write(dayRelative(day1, QStringLiteral("own.png")), QByteArray("o"));
    root.write(dayRelative(day1, QStringLiteral("shared.png")), QByteArray("s"));

    const Memo moved = store.moveMemo(moving, day1, day2);
    EXPECT_EQ(moved.seqNumber, 5);
    // Apart from the number the memo is unchanged, including its identity and its times. Day 2
    // already holds number 4, so it becomes 5.
    Memo expected = moving;
    expected.seqNumber = 5;
    EXPECT_EQ(moved, expected);
    EXPECT_EQ(*store.memoStore().read(day2, 5), expected);
    EXPECT_FALSE(root.exists(dayRelative(day1, QStringLiteral("003.md"))));
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("own.png"))), QByteArray("o"));
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("shared.png"))), QByteArray("s"));
    EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("shared.png"))), QByteArray("s"));
    EXPECT_FALSE(root.exists(dayRelative(day1, QStringLiteral("own.png"))));
    // The original of own.png is not deleted once copied but put into the attachment trash.
    // shared.png must not turn up there, hence exactly one entry.
    const QStringList trashed = root.files().filter(QStringLiteral(".trash/_attachments/"));
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_TRUE(trashed.first().endsWith(QStringLiteral("/own.png")));

    // Within one day: the next number, attachments in place.
    const Memo again = store.moveMemo(moved, day2, day2);
    // The memo being moved is itself the highest of the day, so it goes from 5 to 6. Source and
    // target folder are the same here, and clearing the source's attachments as in a move between
    // days would take away the memo's own picture.
    EXPECT_EQ(again.seqNumber, 6);
    EXPECT_TRUE(root.exists(dayRelative(day2, QStringLiteral("own.png"))));
    EXPECT_FALSE(root.exists(dayRelative(day2, QStringLiteral("005.md"))));
}

TEST(DayStore, AMoveThatWouldOverwriteAnotherFileStopsBeforeAnyMemoFileChanges)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // a.png could be copied without trouble and clash.png could not, so the move fails with part
    // of its attachments already looked at.
    const Memo moving = memo(1, QStringLiteral("moving"), {QStringLiteral("a.png"), QStringLiteral("clash.png")});
    put(root, day1, moving);
    root.write(dayRelative(day1, QStringLiteral("a.png")), QByteArray("a"));
    root.write(dayRelative(day1, QStringLiteral("clash.png")), QByteArray("mine"));
    // The same name with other content. Overwriting it would destroy a file of day 2, and leaving
    // it would show the wrong picture in the moved memo, so the move has to stop.
    root.write(dayRelative(day2, QStringLiteral("clash.png")), QByteArray("theirs"));

    const std::optional<AttachmentManager::ImportError> error =
        caught<AttachmentManager::ImportError>([&] { store.moveMemo(moving, day1, day2); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("目标日期有同名的不同附件，已停止保存"));
    // The attachments are settled before the memo is written to the new day and removed from the
    // old one, so after the refusal the memo is still in day 1 and nowhere else.
    EXPECT_EQ(numbers(store.listMemos(day1)), QList<int>({1}));
    EXPECT_TRUE(store.listMemos(day2).isEmpty());
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("clash.png"))), QByteArray("theirs"));
}

// A move notes itself in ".meta" before its first file step and drops the note when it
// ends; a process that died in between leaves the note, and the next start finishes the
// move from it or takes its copies back. Each case is the disk as a death at one point
// leaves it.
TEST(DayStore, AnInterruptedMoveIsFinishedOrTakenBackAtTheNextStart)
{
    const Memo moving = memo(3, QStringLiteral("moving"), {QStringLiteral("own.png"), QStringLiteral("shared.png")});
    // The number the memo received in day 2, as a move that had got that far would have written
    // it.
    Memo atTarget = moving;
    atTarget.seqNumber = 5;
    // The same memo and identity, but a text that differs from the source. Neither copy may be
    // dropped now, because each could hold something the other lacks.
    Memo editedAtTarget = atTarget;
    editedAtTarget.body = QStringLiteral("edited since");
    const struct {
        const char *what;
        // Whether 003.md is still in day 1. Together with `target` it says how far the move had
        // got.
        bool sourceLeft;
        std::optional<Memo> target;
        bool copiesInTarget;
        // Afterwards:
        QList<int> day1Numbers;
        // Where own.png ends up shows the outcome: in day 1 alone the move was taken back, in day
        // 2 alone it was finished, and in both nothing was decided because the copies differ.
        bool ownPngInDay1;
        bool ownPngInDay2;
        bool differingLogged;
        // Moves that the recovery completed. With the old file already removed, only its
        // attachments are left to clear away, and that counts as 0.
        int moves;
    } cases[] = {
        {"died after copying the files", true, std::nullopt, true, {3, 1}, true, false, false, 0},
        {"died after writing the new file", true, atTarget, true, {1}, false, true, false, 1},
        {"died after removing the old file", false, atTarget, true, {1}, false, true, false, 0},
        {"copies differ", true, editedAtTarget, true, {3, 1}, true, true, true, 0},
    };
    for (const auto &c : cases) {
        TempRoot root;
        DayStore store{DiskPaths(root.path())};
        put(root, day1, memo(1, QStringLiteral("shares"), {QStringLiteral("shared.png")}));
        root.write(dayRelative(day1, QStringLiteral("own.png")), QByteArray("o"));
        root.write(dayRelative(day1, QStringLiteral("shared.png")), QByteArray("s"));
        if (c.sourceLeft)
            put(root, day1, moving);
        if (c.copiesInTarget) {
            root.write(dayRelative(day2, QStringLiteral("own.png")), QByteArray("o"));
            root.write(dayRelative(day2, QStringLiteral("shared.png")), QByteArray("s"));
        }
        if (c.target)
            put(root, day2, *c.target);
        // The note names the source day and number, the target day and the memo's identity. The
        // number 5 given in day 2 is not in it.
        root.write(QStringLiteral(".meta/memo-move-0A1B.txt"),
                   QStringLiteral("2024-03-05,3,2024-03-06,%1").arg(*moving.memoId).toUtf8());
        const LogCapture log;

        // Runs on a store that took no part in the move, so everything it knows comes from the
        // note and the folders.
        EXPECT_EQ(store.finishInterruptedWrites(), (DayStore::Recovery{0, c.moves})) << c.what;

        EXPECT_EQ(numbers(store.listMemos(day1)), c.day1Numbers) << c.what;
        EXPECT_EQ(numbers(store.listMemos(day2)), c.target ? QList<int>{5} : QList<int>{}) << c.what;
        EXPECT_EQ(root.exists(dayRelative(day1, QStringLiteral("own.png"))), c.ownPngInDay1) << c.what;
        EXPECT_EQ(root.exists(dayRelative(day2, QStringLiteral("own.png"))), c.ownPngInDay2) << c.what;
        EXPECT_TRUE(root.exists(dayRelative(day1, QStringLiteral("shared.png"))))
            << c.what << ": day 1's memo lists it";
        // The trash must have something in each row but the last. Taking back trashes day 2's
        // copies and finishing trashes day 1's own.png; where the copies differ, own.png stays in
        // both days and a target exists, so both halves of the condition are false.
        EXPECT_EQ(!root.files().filter(QStringLiteral(".trash/_attachments/")).isEmpty(),
                  c.ownPngInDay1 != c.ownPngInDay2 || !c.target)
            << c.what << ": a file goes to the attachment trash, never away";
        EXPECT_EQ(log.contains(QStringLiteral("内容不同")), c.differingLogged) << c.what;
        EXPECT_TRUE(root.files().filter(QStringLiteral(".meta/")).isEmpty()) << c.what << ": the note is gone";
    }
}

TEST(DayStore, AMoveLeavesNoNoteBehindWhetherItEndsOrFails)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo moving = memo(1, QStringLiteral("moving"), {QStringLiteral("clash.png")});
    put(root, day1, moving);
    root.write(dayRelative(day1, QStringLiteral("clash.png")), QByteArray("mine"));
    root.write(dayRelative(day2, QStringLiteral("clash.png")), QByteArray("theirs"));
    EXPECT_THROW(store.moveMemo(moving, day1, day2), AttachmentManager::ImportError);
    EXPECT_TRUE(root.files().filter(QStringLiteral(".meta/")).isEmpty());
    // With equal content the same name is no longer a clash, so the same move now goes through and
    // replaces nothing that differs.
    root.write(dayRelative(day2, QStringLiteral("clash.png")), QByteArray("mine"));
    store.moveMemo(moving, day1, day2);
    EXPECT_TRUE(root.files().filter(QStringLiteral(".meta/")).isEmpty());
    // Two copies of one memo without a note are nobody's move: both stay.
    put(root, day1, moving);
    // The state on disk resembles a move that died after writing the new file, yet without its
    // note the recovery must not guess: the user may have copied the memo on purpose.
    EXPECT_EQ(store.finishInterruptedWrites(), (DayStore::Recovery{0, 0}));
    EXPECT_EQ(store.listMemos(day1).size() + store.listMemos(day2).size(), 2);
}

TEST(DayStore, LegacyColourSpansAreUnwrappedThroughCheckedUpdates)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // A colour span inside another, with a line break in the inner one. Both layers have to go
    // while the text and the line break stay.
    put(root, day1,
        memo(1, QStringLiteral("前<span style=\"color: #FF0000\">外<span style=\"color:#00ff00\">内\n层</span></span>后")));
    // The style sets more than a colour, so removing the span would lose the bold type. It is kept
    // as it is.
    put(root, day1, memo(2, QStringLiteral("<span style=\"color: #FF0000; font-weight: bold\">kept</span>")));
    put(root, day2, memo(1, QStringLiteral("<span  style=\"color:  #abcdef\">x</span>")));

    // Counts changed memos, not removed spans: three spans are unwrapped in two memos.
    EXPECT_EQ(store.cleanLegacyColorSpans(), 2);
    EXPECT_EQ(store.memoStore().read(day1, 1)->body, QStringLiteral("前外内\n层后"));
    EXPECT_EQ(store.memoStore().read(day1, 2)->body,
              QStringLiteral("<span style=\"color: #FF0000; font-weight: bold\">kept</span>"));
    EXPECT_EQ(store.memoStore().read(day2, 1)->body, QStringLiteral("x"));
    EXPECT_FALSE(root.exists(QStringLiteral(".versions")));
    EXPECT_EQ(store.cleanLegacyColorSpans([] { return true; }), 0);
}

TEST(DayStore, AFrozenRootRefusesEveryChange)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo stored = memo(1, QStringLiteral("stored"));
    put(root, day1, stored);
    // The coordinator is looked up by the root's path, so the freeze reaches the store although
    // that was built earlier and is told nothing.
    DataWriteCoordinator::shared(root.path()).freeze();
    const auto before = snapshot(root);
    using Operation = std::function<void()>;
    // Each call would be accepted on an unfrozen root, since the baselines match the file, so the
    // maintenance error can come from nothing but the freeze.
    const Operation operations[] = {
        [&] { store.createMemo(day1, {.body = QStringLiteral("new")}); },
        [&] { store.updateMemo(stored, day1, stored); },
        [&] { store.commitMemo(stored, day1, stored); },
        [&] { store.deleteMemo(day1, stored); },
        [&] { store.moveMemo(stored, day1, day2); },
    };
    for (const Operation &operation : operations)
        EXPECT_EQ(caught<WriteError>(operation)->kind(), WriteError::Kind::maintenance);
    EXPECT_EQ(store.cleanLegacyColorSpans(), 0);
    EXPECT_EQ(snapshot(root), before);
    // Reading goes on while the root is frozen.
    EXPECT_EQ(store.listMemos(day1).size(), 1);
}

// A day folder that may be written but not listed (mode 0311) hides its memos from every
// view: it is named as such, and no memo is written where it would not show.
TEST(DayStore, ADayFolderThatCannotBeListedIsNamedAndTakesNoNewMemo)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo moving = memo(1, QStringLiteral("to move"));
    put(root, day1, moving);
    put(root, day2, memo(1, QStringLiteral("hidden while unreadable")));
    const Memo trashedMemo = memo(2, QStringLiteral("trashed"));
    put(root, day2, trashedMemo);
    // The memo is trashed and its entry fetched while the folder can still be listed, so that
    // below the restore alone meets the unreadable day.
    const QString entry = store.trashMemo(day2, trashedMemo);
    const DayStore::TrashEntry trashed = store.listTrash().first();
    ASSERT_EQ(trashed.trashSubdir, entry);
    // It cannot be listed as a folder either, but it is no day, so it must not be reported as an
    // unreadable one.
    root.write(QStringLiteral("2024-01-02"), QByteArray("a file named like a day"));
    const auto before = snapshot(root);

    const QString refusal = QStringLiteral(
        "无法读取日期目录 2024-03-06，写进去的笔记将无法显示，已停止保存。请检查这个文件夹的读取权限。");
    const struct {
        const char *what;
        std::function<void()> write;
    } writes[] = {
        {"new memo", [&] { store.createMemo(day2, {.body = QStringLiteral("new")}); }},
        {"moved memo", [&] { store.moveMemo(moving, day1, day2); }},
        {"restored memo", [&] { store.restoreMemo(trashed); }},
    };
    {
        // The folder is unlistable until this block ends. The comparisons that need to read it
        // again, the snapshot among them, therefore come after the block.
        const UnlistableFolder unlistable(root, dayRelative(day2, QString()));
        EXPECT_EQ(store.listUnreadableDays(), QList<QDate>{day2});
        // listAllDates drops the day without a word. A caller who wants to tell an empty day from
        // a hidden one has to ask listUnreadableDays as well.
        EXPECT_EQ(store.listAllDates(), QList<QDate>{day1});
        for (const auto &w : writes) {
            const std::optional<DayStore::UnreadableDay> error = caught<DayStore::UnreadableDay>(w.write);
            ASSERT_TRUE(error) << w.what;
            EXPECT_EQ(error->message(), refusal) << w.what;
        }
    }
    EXPECT_EQ(snapshot(root), before);
    EXPECT_TRUE(store.listUnreadableDays().isEmpty());
}

// A pipe named like a memo would block its reader until some writer came, and a device
// could give bytes without end: both are left out of the day and logged, the day's other
// memos listed.
TEST(DayStore, PipesAndDevicesNamedLikeMemosAreSkippedAndLogged)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    put(root, day1, memo(1, QStringLiteral("readable")));
    // Opening this for reading would wait for a writer that never comes, so a store that did not
    // look at the file's type first would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(dayRelative(day1, QStringLiteral("005.md")))).constData(), 0600),
              0);
    // A link to a device, so the type has to be judged for what the link leads to and not for the
    // link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), root.filePath(dayRelative(day1, QStringLiteral("006.md")))));
    const LogCapture log;
    EXPECT_EQ(numbers(store.listMemos(day1)), QList<int>{1});
    EXPECT_TRUE(log.contains(QStringLiteral("跳过不是普通文件或文件夹的")));
    EXPECT_TRUE(log.contains(QStringLiteral("跳过无法解析的 memo 文件")));
    // Names 005.md and 006.md are taken even though no memo can be read from them, so the new memo
    // gets 7 instead of running into one of them.
    EXPECT_EQ(store.createMemo(day1, {.body = QStringLiteral("next")}).seqNumber, 7);
}

// A day folder or a trash entry's attachments folder may be a link out of the root; its
// memos are read and shown, but no memo operation writes, moves or removes anything through
// it, a refusal names the linked day, and a refused step leaves the root as it was (no
// version of an edit that was not written, no note of a move that did not happen).
TEST(DayStore, NothingOutsideTheRootChangesThroughALinkedDayOrTrashEntry)
{
    // Lies in the outside folder as 001.md, which makes it memo 1 of day 2 as soon as the link is
    // in place. Reading it works, so edits and moves can be tried with a correct baseline.
    const Memo linkedMemo = memo(1, QStringLiteral("outside"), {QStringLiteral("A1B2C3D4.png")});
    const Memo insideMemo = memo(1, QStringLiteral("inside"));
    const QString linkedDay =
        QStringLiteral("日期目录“2024-03-06”是通向数据目录之外的符号链接，其中的笔记只能查看，不能写入、移动或删除");
    const struct {
        const char *what;
        std::function<void(DayStore &, const DiskPaths &, const TempRoot &outside)> step;
        QString message;
    } cases[] = {
        {"send into a linked day",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             store.createMemo(day2, {.body = QStringLiteral("new")});
         },
         linkedDay},
        {"edit in a linked day",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             Memo edited = linkedMemo;
             edited.body = QStringLiteral("edited");
             store.commitMemo(edited, day2, linkedMemo);
         },
         linkedDay},
        {"move into a linked day",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) { store.moveMemo(insideMemo, day1, day2); },
         linkedDay},
        {"move out of a linked day",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) { store.moveMemo(linkedMemo, day2, day1); },
         linkedDay},
        {"trash from a linked day",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) { store.trashMemo(day2, linkedMemo); }, linkedDay},
        {"delete in a linked day",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) { store.deleteMemo(day2, linkedMemo); }, linkedDay},
        {"restore into a linked day",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             // listTrash returns both prepared entries. Restoring just this one makes sure the
             // error comes from the linked day and not from the other entry's linked attachments.
             for (const DayStore::TrashEntry &entry : store.listTrash()) {
                 if (entry.trashSubdir == QLatin1String("2024-03-06_002"))
                     store.restoreMemo(entry);
             }
         },
         linkedDay},
        {"attach a file in a linked day",
         [&](DayStore &, const DiskPaths &paths, const TempRoot &outside) {
             // The source of an import may lie outside the root; what is refused is the folder it
             // would be copied into.
             AttachmentManager(paths).importFile(outside.filePath(QStringLiteral("A1B2C3D4.png")), day2);
         },
         linkedDay},
        {"remove an attachment of a linked day",
         [&](DayStore &, const DiskPaths &paths, const TempRoot &) {
             AttachmentManager(paths).deleteFile(QStringLiteral("A1B2C3D4.png"), day2);
         },
         linkedDay},
        {"restore an entry whose attachments are linked",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             for (const DayStore::TrashEntry &entry : store.listTrash()) {
                 // This entry belongs to day 1, an ordinary folder, so its own attachments link is
                 // what stops the restore, and the message names that folder instead of a day.
                 if (entry.trashSubdir == QLatin1String("2024-03-05_002"))
                     store.restoreMemo(entry);
             }
         },
         QStringLiteral("无法移动文件“attachments”：它经符号链接通向数据目录之外")},
    };
    for (const auto &c : cases) {
        TempRoot outside;
        outside.write(QStringLiteral("001.md"), MemoStore::markdownDocument(linkedMemo));
        outside.write(QStringLiteral("A1B2C3D4.png"), QByteArray("picture"));
        TempRoot root;
        const DiskPaths paths(root.path());
        DayStore store{paths};
        put(root, day1, insideMemo);
        ASSERT_TRUE(QFile::link(outside.path(), root.filePath(QStringLiteral("2024-03-06"))));
        // A trash entry as the store reads it: memo.md with the memo, meta.txt with its day and
        // number, and an attachments folder if there were any. The second entry below has none.
        root.write(QStringLiteral(".trash/2024-03-05_002/memo.md"), MemoStore::markdownDocument(linkedMemo));
        root.write(QStringLiteral(".trash/2024-03-05_002/meta.txt"), QByteArray("2024-03-05,2"));
        ASSERT_TRUE(QFile::link(outside.path(), root.filePath(QStringLiteral(".trash/2024-03-05_002/attachments"))));
        root.write(QStringLiteral(".trash/2024-03-06_002/memo.md"),
                   MemoStore::markdownDocument(memo(2, QStringLiteral("trashed"))));
        root.write(QStringLiteral(".trash/2024-03-06_002/meta.txt"), QByteArray("2024-03-06,2"));
        const auto outsideBefore = snapshot(outside);
        const auto rootBefore = snapshot(root);
        // The names at the top of the root are compared as well, so a folder that a refused step
        // created and left empty would show.
        const QStringList foldersBefore =
            QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(store.listMemos(day2).size(), 1) << c.what;

        const std::optional<FileError> error = caught<FileError>([&] { c.step(store, paths, outside); });
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->message(), c.message) << c.what;
        // The outside folder is compared separately, as a write through the link would land there
        // and could leave the root itself looking untouched.
        EXPECT_EQ(snapshot(outside), outsideBefore) << c.what;
        EXPECT_EQ(snapshot(root), rootBefore) << c.what;
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), foldersBefore)
            << c.what;
    }
}

// A root with `inside` on day 1, and a folder outside it holding a picture to attach.
struct RootAndOutside {
    explicit RootAndOutside(const Memo &inside)
    {
        outside.write(QStringLiteral("photo.png"), QByteArray("picture"));
        put(root, day1, inside);
    }
    TempRoot outside;
    TempRoot root;
    // Members are initialised in the order they are declared: the paths need the finished root and
    // the store needs the paths, so the order of these lines must stay.
    DiskPaths paths{root.path()};
    DayStore store{paths};
};

// A day folder that is a link to a folder inside the root is a day like any other: a memo
// sent, edited, moved in or out, trashed or restored and an attachment added or removed
// change the folder the link leads to, and the link stays a link.
TEST(DayStore, ADayLinkedInsideTheRootChangesLikeAnyOther)
{
    // It moves with a picture of its own, so "move in" also checks that attachments arrive in the
    // folder behind the link.
    const Memo insideMemo = memo(1, QStringLiteral("inside"), {QStringLiteral("A1B2C3D4.png")});
    const Memo linkedMemo = memo(1, QStringLiteral("linked"), {QStringLiteral("E5F6A7B8.png")});
    // Where 2024-03-06 leads: an ordinary folder, though named like a day.
    const QString target = QStringLiteral("archive/2024-03-06");
    // The step that uses it trashes a single memo first, so restoring everything restores exactly
    // that one.
    const auto restoreAll = [](DayStore &store) {
        for (const DayStore::TrashEntry &entry : store.listTrash())
            store.restoreMemo(entry);
    };
    const struct {
        const char *what;
        // Returns the names of the files it adds under names of its own choosing.
        std::function<QStringList(DayStore &, const DiskPaths &, const TempRoot &outside)> step;
        QStringList linkedBodies; // day 2's memos, highest number first
        QStringList targetFiles;  // besides the ones the step names
    } cases[] = {
        {"send",
         [](DayStore &store, const DiskPaths &, const TempRoot &) {
             store.createMemo(day2, {.body = QStringLiteral("new")});
             return QStringList();
         },
         {QStringLiteral("new"), QStringLiteral("linked")},
         {QStringLiteral("001.md"), QStringLiteral("002.md"), QStringLiteral("E5F6A7B8.png")}},
        {"edit",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             Memo edited = linkedMemo;
             edited.body = QStringLiteral("edited");
             store.commitMemo(edited, day2, linkedMemo);
             return QStringList();
         },
         {QStringLiteral("edited")},
         {QStringLiteral("001.md"), QStringLiteral("E5F6A7B8.png")}},
        {"attach",
         [](DayStore &, const DiskPaths &paths, const TempRoot &outside) {
             // The import chooses the stored name itself, so the name is handed back and added to
             // the expected files.
             return QStringList{
                 AttachmentManager(paths).importFile(outside.filePath(QStringLiteral("photo.png")), day2).filename};
         },
         {QStringLiteral("linked")},
         {QStringLiteral("001.md"), QStringLiteral("E5F6A7B8.png")}},
        {"remove an attachment",
         [](DayStore &, const DiskPaths &paths, const TempRoot &) {
             AttachmentManager(paths).deleteFile(QStringLiteral("E5F6A7B8.png"), day2);
             return QStringList();
         },
         {QStringLiteral("linked")},
         {QStringLiteral("001.md")}},
        {"move in",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             // Day 2 already holds number 1, so the memo arrives as 2 and is listed before the
             // linked one.
             store.moveMemo(insideMemo, day1, day2);
             return QStringList();
         },
         {QStringLiteral("inside"), QStringLiteral("linked")},
         {QStringLiteral("001.md"), QStringLiteral("002.md"), QStringLiteral("A1B2C3D4.png"),
          QStringLiteral("E5F6A7B8.png")}},
        {"move out",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             // The target folder is left empty but must still exist, and the day must still be a
             // link to it.
             store.moveMemo(linkedMemo, day2, day1);
             return QStringList();
         },
         {},
         {}},
        {"trash",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             store.trashMemo(day2, linkedMemo);
             return QStringList();
         },
         {},
         {}},
        {"trash and restore",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             // The memo is expected back as 001.md with its picture, both in the folder behind the
             // link.
             store.trashMemo(day2, linkedMemo);
             restoreAll(store);
             return QStringList();
         },
         {QStringLiteral("linked")},
         {QStringLiteral("001.md"), QStringLiteral("E5F6A7B8.png")}},
    };
    for (const auto &c : cases) {
        RootAndOutside roots(insideMemo);
        roots.root.write(dayRelative(day1, QStringLiteral("A1B2C3D4.png")), QByteArray("inside picture"));
        // The target has to be filled before the link is made; writing by the day's own path first
        // would create an ordinary folder where the link belongs.
        roots.root.write(target + QStringLiteral("/001.md"), MemoStore::markdownDocument(linkedMemo).toUtf8());
        roots.root.write(target + QStringLiteral("/E5F6A7B8.png"), QByteArray("linked picture"));
        ASSERT_TRUE(QFile::link(roots.root.filePath(target), roots.root.filePath(QStringLiteral("2024-03-06"))));

        QStringList expectedFiles = c.targetFiles;
        // An exception leaving the step would end the whole test. Caught here, it is reported
        // under the row's name and the remaining rows still run.
        try {
            expectedFiles += c.step(roots.store, roots.paths, roots.outside);
        } catch (const std::exception &error) {
            ADD_FAILURE() << c.what << ": " << error.what();
            continue;
        }
        EXPECT_EQ(bodies(roots.store.listMemos(day2)), c.linkedBodies) << c.what;
        // The imported name is not known beforehand, so the expected list is sorted to match the
        // folder listing, which is ordered by name.
        expectedFiles.sort();
        EXPECT_EQ(QDir(roots.root.filePath(target)).entryList(QDir::Files, QDir::Name), expectedFiles) << c.what;
        // A step that replaced the day's path instead of following it would leave an ordinary
        // folder here, cut off from the one the link led to.
        EXPECT_TRUE(QFileInfo(roots.root.filePath(QStringLiteral("2024-03-06"))).isSymLink()) << c.what;
    }
}

namespace {

// A change of day 2 that a day link may refuse, named for the failure message.
struct DayChange {
    const char *what;
    // Gets the store, its paths and the outside folder, so that store operations, attachment
    // operations and imports can share one loop. A step need not use all three.
    std::function<void(DayStore &, const DiskPaths &, const TempRoot &outside)> step;
};

DayChange sendToDay2()
{
    return {"send", [](DayStore &store, const DiskPaths &, const TempRoot &) {
                store.createMemo(day2, {.body = QStringLiteral("new")});
            }};
}

DayChange attachToDay2()
{
    return {"attach", [](DayStore &, const DiskPaths &paths, const TempRoot &outside) {
                AttachmentManager(paths).importFile(outside.filePath(QStringLiteral("photo.png")), day2);
            }};
}

// Restores the one version kept of memo 1 of day 2, which still lists a picture `current`
// has dropped since.
DayChange restoreVersionOfDay2(const Memo &current)
{
    // The step keeps a reference to `current` and not a copy, so the caller's memo has to live as
    // long as the returned DayChange.
    return {"restore a version with its picture",
            [&current](DayStore &store, const DiskPaths &paths, const TempRoot &) {
                const VersionStore versions(paths, store.memoStore());
                const QList<VersionEntry> entries = versions.listVersions(day2, 1, current.memoId);
                // A failed ASSERT leaves just this lambda. No FileError is thrown then, so the
                // calling test also reports the missing refusal.
                ASSERT_EQ(entries.size(), 1);
                // Bringing back this version means writing the memo and putting back its picture,
                // two writes that the day's refusal has to stop.
                versions.restore(day2, 1, entries.first(), current);
            }};
}

} // namespace

// A day folder linked to a folder of the root that is not the day's alone is read as it
// is, but takes no change, refused in words that say so: the root itself (memos loose
// among the days), anything under a hidden folder or "_config" (a memo among the trash
// entries or versions), a folder another day also reaches, as its own folder, through a
// chain of links or as the target of its own link (each memo shown under both days, one
// rewritten through the other).
TEST(DayStore, ADayLinkedToTheRootOrItsOwnFoldersTakesNoChange)
{
    const QString refusal = QStringLiteral(
        "日期目录“2024-03-06”是通向数据目录中另一位置的符号链接，其中的笔记只能查看，不能写入、移动或删除");
    const Memo older = memo(1, QStringLiteral("older"), {QStringLiteral("E5F6A7B8.png")});
    Memo current = older; // the linked memo as it stands, its picture dropped since
    current.body = QStringLiteral("linked");
    current.setAttachments({});
    // Number 2, because one row links day 2 to day 1's own folder, where the linked memo is
    // written as 001.md. A second memo 1 would be the same file.
    const Memo insideMemo = memo(2, QStringLiteral("inside"));
    const DayChange steps[] = {
        sendToDay2(),
        {"edit",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) {
             Memo edited = current;
             edited.body = QStringLiteral("edited");
             store.commitMemo(edited, day2, current);
         }},
        {"move in",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) { store.moveMemo(insideMemo, day1, day2); }},
        {"move out",
         [&](DayStore &store, const DiskPaths &, const TempRoot &) { store.moveMemo(current, day2, day1); }},
        {"trash", [&](DayStore &store, const DiskPaths &, const TempRoot &) { store.trashMemo(day2, current); }},
        {"restore from the trash",
         [](DayStore &store, const DiskPaths &, const TempRoot &) {
             for (const DayStore::TrashEntry &entry : store.listTrash()) {
                 if (entry.trashSubdir == QLatin1String("2024-03-06_003"))
                     store.restoreMemo(entry);
             }
         }},
        attachToDay2(),
        restoreVersionOfDay2(current),
    };
    using Link = std::pair<QString, QString>; // a link of the root and where it leads
    const auto dayLinkedTo = [](const QString &target) { return QList<Link>{{QStringLiteral("2024-03-06"), target}}; };
    const struct {
        // The real folder at the end of the links. Files are written here directly, before the
        // links exist.
        QString folder; // where day 2's memos lie
        // Created in this order. The archive rows reach one folder from two days: day 6 by way of
        // day 7, day 7 by way of day 6, and both directly. Day 6 is refused in each of them, even
        // where its own link leads straight to the folder.
        QList<Link> links;
    } targets[] = {
        {QStringLiteral("."), dayLinkedTo(QStringLiteral("."))},
        {QStringLiteral(".trash"), dayLinkedTo(QStringLiteral(".trash"))},
        {QStringLiteral(".versions"), dayLinkedTo(QStringLiteral(".versions"))},
        {QStringLiteral(".backups"), dayLinkedTo(QStringLiteral(".backups"))},
        {QStringLiteral(".meta"), dayLinkedTo(QStringLiteral(".meta"))},
        {QStringLiteral(".drafts"), dayLinkedTo(QStringLiteral(".drafts"))},
        {QStringLiteral("_config"), dayLinkedTo(QStringLiteral("_config"))},
        {QStringLiteral(".meta/deeper"), dayLinkedTo(QStringLiteral(".meta/deeper"))},
        {QStringLiteral("2024-03-05"), dayLinkedTo(QStringLiteral("2024-03-05"))},
        {QStringLiteral("archive/a"),
         {{QStringLiteral("2024-03-07"), QStringLiteral("archive/a")},
          {QStringLiteral("2024-03-06"), QStringLiteral("2024-03-07")}}},
        {QStringLiteral("archive/a"),
         {{QStringLiteral("2024-03-06"), QStringLiteral("archive/a")},
          {QStringLiteral("2024-03-07"), QStringLiteral("2024-03-06")}}},
        {QStringLiteral("archive/b"),
         {{QStringLiteral("2024-03-07"), QStringLiteral("archive/b")},
          {QStringLiteral("2024-03-06"), QStringLiteral("archive/b")}}},
    };
    for (const auto &target : targets) {
        QStringList linkTexts;
        for (const Link &link : target.links)
            linkTexts.append(link.first + QStringLiteral(" -> ") + link.second);
        // Each step gets a freshly built root for each target, so a step that wrongly changed
        // something cannot influence the next one.
        for (const auto &step : steps) {
            SCOPED_TRACE(QStringLiteral("%1: %2")
                             .arg(linkTexts.join(QStringLiteral(", ")), QLatin1String(step.what))
                             .toStdString());
            RootAndOutside roots(insideMemo);
            // For the target "." this turns "./001.md" into plain "001.md", a memo lying loose in
            // the root.
            const QString linkedFile = QDir::cleanPath(target.folder + QStringLiteral("/001.md"));
            const QString linkedPicture = QDir::cleanPath(target.folder + QStringLiteral("/E5F6A7B8.png"));
            // The order of the preparation matters: the older memo with its picture is written, a
            // version of it is kept through the linked day, and then the newer memo replaces it
            // and the picture is removed. A restore would therefore have both a text and a picture
            // to write.
            roots.root.write(linkedFile, MemoStore::markdownDocument(older).toUtf8());
            roots.root.write(linkedPicture, QByteArray("linked picture"));
            for (const Link &link : target.links)
                ASSERT_TRUE(QFile::link(roots.root.filePath(link.second), roots.root.filePath(link.first)));
            // A version that still lists the picture, which the memo has dropped since.
            VersionStore(roots.paths, roots.store.memoStore()).saveIfNeeded(day2, 1, current);
            roots.root.write(linkedFile, MemoStore::markdownDocument(current).toUtf8());
            ASSERT_TRUE(QFile::remove(roots.root.filePath(linkedPicture)));
            roots.root.write(QStringLiteral(".trash/2024-03-06_003/memo.md"),
                             MemoStore::markdownDocument(memo(3, QStringLiteral("trashed"))));
            roots.root.write(QStringLiteral(".trash/2024-03-06_003/meta.txt"), QByteArray("2024-03-06,3"));
            const auto rootBefore = snapshot(roots.root);
            // Covers links and hidden folders at the top of the root too, so a replaced link or a
            // newly made folder does not go unnoticed.
            const QStringList foldersBefore =
                QDir(roots.root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            // The folder may hold more than this memo. Linked to 2024-03-05, the day also shows
            // "inside", so the test asks whether the memo is among the results and not for an
            // exact list.
            ASSERT_TRUE(bodies(roots.store.listMemos(day2)).contains(QStringLiteral("linked"))) << "read as it is";

            const std::optional<FileError> error =
                caught<FileError>([&] { step.step(roots.store, roots.paths, roots.outside); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->message(), refusal);
            EXPECT_EQ(snapshot(roots.root), rootBefore);
            EXPECT_EQ(QDir(roots.root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      foldersBefore);
        }
    }
}

// A day folder swapped for a link to the trash after the day was checked, as another
// process could swap it, takes nothing: each file step judges the folder it opens, so no
// memo or file lands loose among the trash entries, where no view shows it.
TEST(DayStore, ADayFolderSwappedForALinkAfterItsCheckTakesNothing)
{
    const QString refusal = QStringLiteral(
        "日期目录“2024-03-06”是通向数据目录中另一位置的符号链接，其中的笔记只能查看，不能写入、移动或删除");
    const Memo older = memo(1, QStringLiteral("older"), {QStringLiteral("E5F6A7B8.png")});
    Memo current = older; // its picture dropped since the version was kept
    current.body = QStringLiteral("current");
    current.setAttachments({});
    // These three put a memo, a new attachment or an old version with its picture into the day, so
    // each could leave something in the trash folder if it trusted the earlier check.
    const DayChange steps[] = {sendToDay2(), attachToDay2(), restoreVersionOfDay2(current)};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        RootAndOutside roots(memo(1, QStringLiteral("inside")));
        put(roots.root, day2, older);
        roots.root.write(dayRelative(day2, QStringLiteral("E5F6A7B8.png")), QByteArray("picture"));
        VersionStore(roots.paths, roots.store.memoStore()).saveIfNeeded(day2, 1, current);
        put(roots.root, day2, current);
        ASSERT_TRUE(QFile::remove(roots.root.filePath(dayRelative(day2, QStringLiteral("E5F6A7B8.png")))));
        roots.root.write(QStringLiteral(".trash/2024-03-05_002/memo.md"),
                         MemoStore::markdownDocument(memo(2, QStringLiteral("trashed"))));
        roots.root.write(QStringLiteral(".trash/2024-03-05_002/meta.txt"), QByteArray("2024-03-05,2"));
        // Renaming does not create parent folders, so the place the day folder is moved to has to
        // exist before the hook runs.
        ASSERT_TRUE(QDir(roots.root.path()).mkdir(QStringLiteral("archive")));
        const QString dayFolder = roots.root.filePath(QStringLiteral("2024-03-06"));
        int swaps = 0;
        MemoStore::setAfterDayCheck([&](const QString &folder) {
            // The swap happens once and for day 2's folder alone. On a second call the path would
            // already be the link, and renaming it would undo the situation being tested.
            if (swaps > 0 || folder != roots.paths.dayDir(day2))
                return;
            ++swaps;
            // The real folder is moved aside with its memo intact and the link takes its name, so
            // the path that was just checked now leads to the trash.
            ASSERT_TRUE(QDir().rename(dayFolder, roots.root.filePath(QStringLiteral("archive/2024-03-06"))));
            ASSERT_TRUE(QFile::link(roots.root.filePath(QStringLiteral(".trash")), dayFolder));
        });
        // The hook is shared by the whole process and refers to local variables of this loop. This
        // guard is declared after them and so runs before they are destroyed, also when an ASSERT
        // leaves the test early.
        const auto endHook = qScopeGuard([] { MemoStore::setAfterDayCheck({}); });

        const std::optional<FileError> error =
            caught<FileError>([&] { step.step(roots.store, roots.paths, roots.outside); });
        // Shows that the hook really ran. Without a swap the step would have met an ordinary day
        // and proved nothing.
        EXPECT_EQ(swaps, 1);
        // If nothing was thrown, the empty text is compared and the test reports a mismatch
        // instead of reading an empty optional.
        EXPECT_EQ(error ? error->message() : QString(), refusal);
        EXPECT_EQ(QDir(roots.root.filePath(QStringLiteral(".trash")))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("2024-03-05_002")});
        // The folder that was moved aside holds the one memo and neither a new memo nor a picture,
        // so the step did not follow the old folder to its new place either.
        EXPECT_EQ(QDir(roots.root.filePath(QStringLiteral("archive/2024-03-06"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("001.md")});
    }
}

// A memo whose attachment is a link out of the root moves with a copy of the file behind
// the link; the link itself goes to the attachment trash, and that file stays as it was.
TEST(DayStore, MovingAMemoCopiesAnAttachmentLinkedOutOfTheRoot)
{
    TempRoot outside;
    outside.write(QStringLiteral("photo.png"), QByteArray("outside photo"));
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo moving = memo(1, QStringLiteral("with a linked photo"), {QStringLiteral("photo.png")});
    put(root, day1, moving);
    // The attachment is an ordinary name in the memo, and only the file system knows that it is a
    // link.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("photo.png")),
                            root.filePath(dayRelative(day1, QStringLiteral("photo.png")))));

    const Memo moved = store.moveMemo(moving, day1, day2);
    EXPECT_EQ(store.listMemos(day2).first().attachments(), QStringList{QStringLiteral("photo.png")});
    const QString copy = root.filePath(dayRelative(day2, QStringLiteral("photo.png")));
    // The new day gets real bytes and not a second link, so the moved memo no longer depends on
    // the file outside.
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("photo.png"))), QByteArray("outside photo"));
    // Day 1 has given up the link, while the check below shows that the file it led to was not
    // moved or changed with it.
    EXPECT_FALSE(FileKit::exists(root.filePath(dayRelative(day1, QStringLiteral("photo.png")))));
    EXPECT_EQ(outside.read(QStringLiteral("photo.png")), QByteArray("outside photo"));
    EXPECT_EQ(moved.seqNumber, 1);
}

// A day linked out of the root is a day like any other to every reader: listed, counted
// for the next number, indexed and in the timeline; only the notice at start names it.
TEST(DayStore, ALinkedDaysMemosAreListedIndexedAndNamedAsLinked)
{
    TempRoot outside;
    // The outside folder holds number 4 and no other, so the next number 5 shows that the
    // numbering looks through the link.
    outside.write(QStringLiteral("004.md"), MemoStore::markdownDocument(memo(4, QStringLiteral("从链接读出的笔记"))));
    TempRoot root;
    const DiskPaths paths(root.path());
    DayStore store{paths};
    put(root, day1, memo(1, QStringLiteral("inside")));
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath(QStringLiteral("2024-03-06"))));

    EXPECT_EQ(store.listAllDates(), (QList<QDate>{day1, day2}));
    EXPECT_EQ(numbers(store.listMemos(day2)), QList<int>{4});
    EXPECT_EQ(store.nextSeqNumber(day2), 5);
    // Being outside the root and leading to another place within it are reported apart, matching
    // the two different refusals. The linked day is readable, so it is in neither the second list
    // nor that of the unreadable days.
    EXPECT_EQ(store.listUnchangeableDays().outsideRoot, QList<QDate>{day2});
    EXPECT_TRUE(store.listUnchangeableDays().withinRoot.isEmpty());
    EXPECT_TRUE(store.listUnreadableDays().isEmpty());

    SearchIndex index(paths);
    index.rebuildIndex();
    // The word occurs in the linked memo and not in the one of day 1, so a single hit dated day 2
    // proves that the index read through the link.
    const QList<SearchIndex::SearchResult> found = index.search(QStringLiteral("链接"), 10);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().date, day2);
    QList<QDate> timelineDays;
    for (const MemoEntry &entry : TimelineQueryStore(store, &index).visibleEntries())
        timelineDays.append(entry.date);
    // Newest day first, the opposite of listAllDates above, with the linked day in its ordinary
    // place.
    EXPECT_EQ(timelineDays, (QList<QDate>{day2, day1}));
}

} // namespace
