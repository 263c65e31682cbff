/*
 * Exercises the life of a trashed memo through DayStore: leaving its day, being listed, coming
 * back, being deleted for good, and being repaired after a move that was cut short. Each test
 * builds a store over its own temporary root, arranges files there, calls the store, and compares
 * the disk with what the store lists. An entry is a folder under .trash with memo.md, meta.txt
 * and, when files came along, an attachments folder; meta.txt supplies the day and number.
 * Trashing needs a copy equal to the stored memo, so the setups hold on to the latest state they
 * wrote.
 */
#include "Core/Storage/DayStore.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/VersionStore.h"
#include "support/LogCapture.h"
#include "support/ProcessStopGuard.h"
#include "support/StorageTestKit.h"

#include "Core/Storage/SyncCalls.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace StorageTestKit;
using WriteError = DataWriteCoordinator::WriteError;

// Builds a path relative to the temporary root. Without a name it gives the entry folder itself,
// so ("e") becomes .trash/e and ("e", "memo.md") becomes .trash/e/memo.md; a name may contain
// further slashes to reach into attachments.
QString trashRelative(const QString &entry, const QString &name = {})
{
    return QStringLiteral(".trash/") + entry + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
}

// Keeps the order of the listing, which lets the sorting test compare against a plain list of
// names. Tests that don't care about order sort the result first.
QStringList subdirs(const QList<DayStore::TrashEntry> &entries)
{
    QStringList names;
    for (const DayStore::TrashEntry &entry : entries)
        names.append(entry.trashSubdir);
    return names;
}

// A memo whose earlier state was committed once, so it has one version.
Memo memoWithVersion(DayStore &store, const TempRoot &root, const QDate &day, int seq)
{
    // The second memo is copied from the first so that both share one identity; only the body
    // differs. Passing the first as the expected base lets the commit replace it and leaves that
    // earlier state as the single version. Callers need the returned memo, because trashing with
    // the first one would be refused as a conflict.
    Memo first = memo(seq, QStringLiteral("first"));
    put(root, day, first);
    Memo second = first;
    second.body = QStringLiteral("second");
    store.commitMemo(second, day, first);
    return second;
}

// Looks versions up by day, number and identity together, through a fresh VersionStore over the
// store's own paths. It therefore reads what is on disk now, and works the same whether the memo
// is in its day, in the trash or gone.
int versionCount(const DayStore &store, const QDate &day, const Memo &m)
{
    return VersionStore(store.paths(), store.memoStore()).listVersions(day, m.seqNumber, m.memoId).size();
}

TEST(DayStoreTrash, TrashingMovesTheFileAndItsAttachmentsIntoANewEntry)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // The third attachment is listed but never written to disk. A missing file must not stop the
    // move, and the entry simply goes without it.
    const Memo m = memo(7, QStringLiteral("seven"), {QStringLiteral("a.png"), QStringLiteral("b.m4a"),
                                                     QStringLiteral("missing.png")});
    put(root, day1, m);
    // The bytes are taken before the move so that memo.md can be compared with them afterwards:
    // the memo file has to arrive unchanged, not rendered anew.
    const QByteArray fileBytes = root.read(dayRelative(day1, QStringLiteral("007.md")));
    root.write(dayRelative(day1, QStringLiteral("a.png")), QByteArray("a"));
    root.write(dayRelative(day1, QStringLiteral("b.m4a")), QByteArray("b"));

    // The number is padded to three digits in the folder name but written plainly in meta.txt:
    // number 7 gives 2024-03-05_007 and "2024-03-05,7".
    EXPECT_EQ(store.trashMemo(day1, m), QStringLiteral("2024-03-05_007"));
    EXPECT_EQ(root.files(), QStringList({QStringLiteral(".trash/2024-03-05_007/attachments/a.png"),
                                         QStringLiteral(".trash/2024-03-05_007/attachments/b.m4a"),
                                         QStringLiteral(".trash/2024-03-05_007/memo.md"),
                                         QStringLiteral(".trash/2024-03-05_007/meta.txt")}));
    EXPECT_EQ(root.read(trashRelative(QStringLiteral("2024-03-05_007"), QStringLiteral("memo.md"))), fileBytes);
    EXPECT_EQ(root.read(trashRelative(QStringLiteral("2024-03-05_007"), QStringLiteral("meta.txt"))),
              QByteArray("2024-03-05,7"));

    const QList<DayStore::TrashEntry> listed = store.listTrash();
    ASSERT_EQ(listed.size(), 1);
    // Comparing with the full memo shows that the attachment list survives as written, including
    // missing.png, although the entry holds no such file.
    EXPECT_EQ(listed.first(), (DayStore::TrashEntry{day1, m, QStringLiteral("2024-03-05_007")}));
    EXPECT_EQ(listed.first().id(), QStringLiteral("2024-03-05_007"));

    // A memo without attachments gets no attachments folder.
    const Memo plain = memo(12, QStringLiteral("plain"));
    put(root, day2, plain);
    store.trashMemo(day2, plain);
    EXPECT_FALSE(root.exists(trashRelative(QStringLiteral("2024-03-06_012"), QStringLiteral("attachments"))));
}

TEST(DayStoreTrash, TakenEntryNamesGetATimestampAndCounterThenAUuid)
{
    TempRoot root;
    // The clock stands still, so each name in this test is made at the same moment and the
    // timestamp alone can't tell them apart. That is what forces the counter to move.
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(21, 40, 5, 123)));
    DayStore store{DiskPaths(root.path()), clock.clock()};
    const QString stamp = DateFormatters::preciseTimestamp().string(clock.now());
    // Pins the format the names below rely on: 21:40:05.123 on 5 March 2024 becomes 20240305
    // followed by 214005123, with the milliseconds included.
    ASSERT_EQ(stamp, QStringLiteral("20240305214005123"));

    QStringList names;
    // Each round writes 007.md again, since the round before moved it away. The first finds the
    // plain name free, the second falls back to the timestamp with _1, and the third finds _1
    // taken and uses _2.
    for (int i = 0; i < 3; ++i) {
        const Memo m = memo(7, QStringLiteral("seven, take %1").arg(i));
        put(root, day1, m);
        names.append(store.trashMemo(day1, m));
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("2024-03-05_007"), QStringLiteral("2024-03-05_007_20240305214005123_1"),
                                  QStringLiteral("2024-03-05_007_20240305214005123_2")}));

    // Once every counted name of that moment is taken, a UUID names the entry.
    for (int n = 3; n <= 100; ++n)
        QDir(root.path()).mkpath(trashRelative(QStringLiteral("2024-03-05_007_20240305214005123_%1").arg(n)));
    // The counters 1 and 2 belong to real entries and 3 to 100 are now blocked by empty folders,
    // so no counted name is left. The UUID then follows the day and number directly, without the
    // timestamp, in upper case hexadecimal.
    const Memo last = memo(7, QStringLiteral("last"));
    put(root, day1, last);
    const QString name = store.trashMemo(day1, last);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2024-03-05_007_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"),
                                   QRegularExpression::UseUnicodePropertiesOption)
                    .match(name)
                    .hasMatch())
        << name.toStdString();
    // Three counted entries and the one named by UUID. The 98 empty folders hold neither memo nor
    // meta and so are not listed.
    EXPECT_EQ(store.listTrash().size(), 4);
}

TEST(DayStoreTrash, TrashingAStaleOrForeignCopyMovesNothing)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo stored = memo(1, QStringLiteral("stored"), {QStringLiteral("a.png")});
    put(root, day1, stored);
    root.write(dayRelative(day1, QStringLiteral("a.png")), QByteArray("a"));

    // Each copy differs from the stored memo in one respect, so each refusal has one cause. The
    // edited body still has the right identity and number, the foreign one has the same text under
    // another identity, and the last points at 002.md, which doesn't exist.
    Memo changed = stored;
    changed.body = QStringLiteral("read before an edit");
    Memo foreign = stored;
    foreign.memoId = Memo::makeMemoId();
    Memo elsewhere = stored;
    elsewhere.seqNumber = 2;
    const struct {
        const char *what;
        Memo copy;
        WriteError::Kind error;
    } cases[] = {
        {"changed since read", changed, WriteError::Kind::conflict},
        {"another memo's file", foreign, WriteError::Kind::identityChanged},
        {"no such file", elsewhere, WriteError::Kind::missingMemo},
    };
    // One snapshot serves all three cases because a refusal may change nothing at all. It also
    // catches an attachment moved too early or a half-made entry left behind, which checking the
    // memo file alone would miss.
    const auto before = snapshot(root);
    for (const auto &c : cases) {
        EXPECT_EQ(caught<WriteError>([&] { store.trashMemo(day1, c.copy); })->kind(), c.error) << c.what;
        EXPECT_EQ(snapshot(root), before) << c.what;
    }
}

TEST(DayStoreTrash, FilesOtherMemosOfTheDayListAreCopiedAndSurviveEmptyingTheTrash)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // Beside an owned and a shared file the memo lists two names that lead out of the day folder.
    // From 2024-03-05 the first resolves to outside.txt in the root and the second to the root
    // itself; neither may be moved or copied, whatever the memo says.
    const Memo trashed = memo(1, QStringLiteral("trashed"),
                              {QStringLiteral("own.png"), QStringLiteral("shared.png"), QStringLiteral("../outside.txt"),
                               QStringLiteral("..")});
    put(root, day1, trashed);
    put(root, day1, memo(2, QStringLiteral("neighbour"), {QStringLiteral("shared.png")}));
    root.write(dayRelative(day1, QStringLiteral("own.png")), QByteArray("o"));
    root.write(dayRelative(day1, QStringLiteral("shared.png")), QByteArray("s"));
    root.write(QStringLiteral("outside.txt"), QByteArray("not the day's"));

    // A file that only this memo lists is moved, while one that a neighbour lists too is copied.
    // Moving shared.png would leave memo 2 with a broken attachment.
    const QString entry = store.trashMemo(day1, trashed);
    EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("shared.png"))), QByteArray("s"));
    EXPECT_EQ(root.read(trashRelative(entry, QStringLiteral("attachments/shared.png"))), QByteArray("s"));
    EXPECT_FALSE(root.exists(dayRelative(day1, QStringLiteral("own.png"))));
    EXPECT_EQ(root.read(QStringLiteral("outside.txt")), QByteArray("not the day's"));
    EXPECT_EQ(root.files().filter(QStringLiteral(".trash/")).size(), 4); // memo, meta, own, shared

    // The entry's copy of shared.png goes with the trash, and the day's file has to remain because
    // it is a separate one. What is left is the neighbour, its attachment and the file outside the
    // day.
    store.emptyTrash();
    EXPECT_EQ(root.files(), QStringList({QStringLiteral("2024-03-05/002.md"), QStringLiteral("2024-03-05/shared.png"),
                                         QStringLiteral("outside.txt")}));
}

TEST(DayStoreTrash, ASharedFileComesBackFromTheEntryWhenTheDayLostItMeanwhile)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo trashed = memo(1, QStringLiteral("trashed"), {QStringLiteral("shared.png")});
    const Memo neighbour = memo(2, QStringLiteral("neighbour"), {QStringLiteral("shared.png")});
    put(root, day1, trashed);
    put(root, day1, neighbour);
    root.write(dayRelative(day1, QStringLiteral("shared.png")), QByteArray("s"));

    // The order matters: trashing first puts a copy of shared.png into the entry while the
    // neighbour still needs the original. Deleting the neighbour then removes the day's file, so
    // the entry holds the last copy.
    store.trashMemo(day1, trashed);
    store.deleteMemo(day1, neighbour); // nobody in the day lists the file now: it goes
    ASSERT_FALSE(root.exists(dayRelative(day1, QStringLiteral("shared.png"))));

    // With no file of that name in the day, the restore brings the entry's copy back, and the
    // trash ends up without any file.
    store.restoreMemo(store.listTrash().first());
    EXPECT_EQ(root.files(), QStringList({QStringLiteral("2024-03-05/001.md"), QStringLiteral("2024-03-05/shared.png")}));
}

TEST(DayStoreTrash, NextToAnUnreadableMemoEveryFileIsCopied)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo trashed = memo(1, QStringLiteral("trashed"), {QStringLiteral("maybe-shared.png")});
    put(root, day1, trashed);
    // This memo can't be parsed, so nobody can tell which attachments it lists. Copying keeps the
    // file available to it, at the cost of a possible duplicate; moving could take away a file it
    // needs.
    root.write(dayRelative(day1, QStringLiteral("002.md")), QByteArray("broken: no frontmatter"));
    root.write(dayRelative(day1, QStringLiteral("maybe-shared.png")), QByteArray("m"));

    const QString entry = store.trashMemo(day1, trashed);
    EXPECT_TRUE(root.exists(dayRelative(day1, QStringLiteral("maybe-shared.png"))));
    EXPECT_TRUE(root.exists(trashRelative(entry, QStringLiteral("attachments/maybe-shared.png"))));
}

// The last rename of a trash move is refused after the memo file has left its day (here
// something takes the entry's name just then): the memo goes back into its day at once,
// with its files, instead of waiting in a hidden entry for the next start.
TEST(DayStoreTrash, ATrashMoveRefusedAfterTheMemoLeftItsDayPutsItBackAtOnce)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo trashed = memo(7, QStringLiteral("seven"), {QStringLiteral("own.png"), QStringLiteral("shared.png")});
    put(root, day1, trashed);
    put(root, day1, memo(8, QStringLiteral("neighbour"), {QStringLiteral("shared.png")}));
    root.write(dayRelative(day1, QStringLiteral("own.png")), QByteArray("o"));
    root.write(dayRelative(day1, QStringLiteral("shared.png")), QByteArray("s"));
    const QStringList before = root.files();

    // The hook runs before a sync call and arms itself again for as long as 007.md is still in its
    // day. Once the file has left, it creates a folder under the entry's final name, so the rename
    // that would complete the move finds the name occupied. It is a std::function rather than auto
    // because the lambda has to name itself.
    std::function<void()> takeEntryName = [&] {
        if (root.exists(dayRelative(day1, QStringLiteral("007.md"))))
            SyncCalls::beforeNext(takeEntryName);
        else
            QDir(root.path()).mkpath(trashRelative(QStringLiteral("2024-03-05_007")));
    };
    SyncCalls::beforeNext(takeEntryName);
    const std::optional<FileError> refused = caught<FileError>([&] { store.trashMemo(day1, trashed); });
    // Disarms the hook, which refers to locals of this test by reference and must not run for
    // later sync calls or after they are gone.
    SyncCalls::beforeNext({});

    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind(), FileError::Kind::fileExists);
    // The comparison is by files, so the empty folder made by the hook doesn't count. Both
    // own.png, which is moved, and shared.png, which is copied, have to be in the day as before.
    EXPECT_EQ(root.files(), before) << "the memo and both files in the day, nothing hidden in the trash";
    EXPECT_EQ(store.memoStore().read(day1, 7), trashed);
    EXPECT_TRUE(store.listTrash().isEmpty());
}

TEST(DayStoreTrash, TheListingReadsOnlyCompleteEntriesLatestTimeFirst)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // Each memo is built with number 7, whatever its meta says, so that a number other than 7 in
    // the listing must have come from meta.txt. The time is set by hand to make the order
    // predictable.
    const auto entry = [&](const QString &name, const QByteArray &meta, const QString &time) {
        Memo m = memo(7, QStringLiteral("memo ") + name);
        m.time = time;
        root.write(trashRelative(name, QStringLiteral("memo.md")), MemoStore::markdownDocument(m).toUtf8());
        root.write(trashRelative(name, QStringLiteral("meta.txt")), meta);
    };
    entry(QStringLiteral("morning"), "2024-03-05,7", QStringLiteral("09:15"));
    // A plus sign before the number is accepted, so "+12" reads as 12.
    entry(QStringLiteral("evening"), "2024-03-06,+12", QStringLiteral("21:40"));
    entry(QStringLiteral("noon"), "2024-03-05,3", QStringLiteral("13:00"));
    // From here on the meta text is almost right but must be refused: a space after the comma, a
    // trailing line end, a date without leading zeros, a missing comma and a missing number.
    // 99999999999 has only digits but doesn't fit into a 32-bit int. The dot name has valid
    // contents and is skipped for its name.
    entry(QStringLiteral("space"), "2024-03-05, 7", QStringLiteral("10:00"));
    entry(QStringLiteral("line end"), "2024-03-05,7\n", QStringLiteral("10:00"));
    entry(QStringLiteral("short date"), "2024-3-5,7", QStringLiteral("10:00"));
    entry(QStringLiteral("no comma"), "2024-03-05", QStringLiteral("10:00"));
    entry(QStringLiteral("no number"), "2024-03-05,", QStringLiteral("10:00"));
    entry(QStringLiteral("huge number"), "2024-03-05,99999999999", QStringLiteral("10:00"));
    entry(QStringLiteral(".hidden"), "2024-03-05,7", QStringLiteral("10:00"));
    // These are incomplete in shape rather than in text: a folder with no memo.md, a plain file
    // where a folder belongs, and the _attachments folder, which has neither of the two files an
    // entry needs.
    root.write(trashRelative(QStringLiteral("no memo"), QStringLiteral("meta.txt")), QByteArray("2024-03-05,7"));
    root.write(trashRelative(QStringLiteral("a file")), QByteArray("2024-03-05,7"));
    root.write(QStringLiteral(".trash/_attachments/2024-03-05_101010/x.png"), QByteArray("x"));
    // An unreadable memo with a valid meta is still listed. Leaving it out would hide it from the
    // user, who could then neither restore nor delete it.
    root.write(trashRelative(QStringLiteral("broken"), QStringLiteral("memo.md")), QByteArray("no frontmatter here"));
    root.write(trashRelative(QStringLiteral("broken"), QStringLiteral("meta.txt")), QByteArray("2024-03-04,5"));

    QList<DayStore::TrashEntry> listed = store.listTrash();
    // Evening, noon, morning and broken; the others written above are dropped without an error.
    ASSERT_EQ(listed.size(), 4);
    // The broken entry reads as the blank memo, whose time is the time of the listing, so
    // its place depends on the clock: check it apart from the others.
    const auto broken = std::find_if(listed.cbegin(), listed.cend(), [](const DayStore::TrashEntry &e) {
        return e.trashSubdir.endsWith(QStringLiteral("broken"));
    });
    ASSERT_NE(broken, listed.cend());
    // Number and day come from meta.txt and are right even though the memo itself couldn't be
    // read. The missing identity marks the memo as a placeholder.
    EXPECT_EQ(broken->memo.seqNumber, 5);
    EXPECT_TRUE(broken->memo.body.isEmpty());
    EXPECT_FALSE(broken->memo.memoId.has_value());
    EXPECT_EQ(broken->originalDate, QDate(2024, 3, 4));
    // The position is worked out from the iterator before the list changes, since removing an
    // element makes the iterator unusable.
    listed.removeAt(broken - listed.cbegin());

    EXPECT_EQ(subdirs(listed), QStringList({QStringLiteral("evening"), QStringLiteral("noon"), QStringLiteral("morning")}));
    EXPECT_EQ(listed.at(0).originalDate, day2);
    EXPECT_EQ(listed.at(0).memo.seqNumber, 12);
    EXPECT_EQ(listed.at(1).memo.seqNumber, 3); // the number comes from the meta file

    // A root that doesn't exist gives an empty listing and no exception.
    EXPECT_TRUE(DayStore(DiskPaths(root.filePath(QStringLiteral("missing")))).listTrash().isEmpty());
}

TEST(DayStoreTrash, RestoringUsesTheOldNumberWhenFreeAndTheNextOneOtherwise)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo seven = memo(7, QStringLiteral("seven"));
    put(root, day1, seven);
    // Kept to show that a restore under the old number gives back the very same bytes.
    const QByteArray bytes = root.read(dayRelative(day1, QStringLiteral("007.md")));
    store.trashMemo(day1, seven);

    store.restoreMemo(store.listTrash().first());
    EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("007.md"))), bytes);
    EXPECT_FALSE(root.exists(QStringLiteral(".trash/2024-03-05_007")));

    // The number is taken meanwhile: the memo comes back as 010.md with its identity.
    store.trashMemo(day1, seven);
    // Fills 001 to 009 without a gap, including 007, so the next number is 10. Had a gap been
    // left, the test would depend on how the store treats free numbers lower down.
    for (int seq = 1; seq <= 9; ++seq)
        put(root, day1, memo(seq, QStringLiteral("newer %1").arg(seq)));
    store.restoreMemo(store.listTrash().first());
    Memo renumbered = seven;
    renumbered.seqNumber = 10;
    EXPECT_EQ(*store.memoStore().read(day1, 10), renumbered);
    EXPECT_EQ(store.memoStore().read(day1, 7)->body, QStringLiteral("newer 7"));
    EXPECT_TRUE(store.listTrash().isEmpty());

    // A memo file that did not parse comes back with its text, never as a blank memo.
    root.write(trashRelative(QStringLiteral("broken"), QStringLiteral("memo.md")), QByteArray("no frontmatter here"));
    root.write(trashRelative(QStringLiteral("broken"), QStringLiteral("meta.txt")), QByteArray("2024-03-05,7"));
    store.restoreMemo(store.listTrash().first());
    // The meta asks for 7, which is taken, and 010 went to the memo restored above, so the text
    // lands in 011.md. It is compared as raw bytes because it can't be read as a memo.
    EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("011.md"))), QByteArray("no frontmatter here"));
}

TEST(DayStoreTrash, RestoringNeverReplacesADayFileAndKeepsADifferentOneOfTheEntry)
{
    const struct {
        const char *what;
        QByteArray entryFile;
        bool entryFolderStays;
    } cases[] = {
        {"the same file, copied because it was shared", "day's", false},
        {"a different file of the same name", "entry's", true},
    };
    // Both cases start from an entry that already has clash.png while the day has a file of that
    // name. The day's file wins each time; what differs is whether the entry's copy holds anything
    // that would be lost.
    for (const auto &c : cases) {
        TempRoot root;
        DayStore store{DiskPaths(root.path())};
        const Memo m = memo(3, QStringLiteral("three"), {QStringLiteral("clash.png"), QStringLiteral("free.png")});
        root.write(trashRelative(QStringLiteral("e"), QStringLiteral("memo.md")), MemoStore::markdownDocument(m).toUtf8());
        root.write(trashRelative(QStringLiteral("e"), QStringLiteral("attachments/clash.png")), c.entryFile);
        root.write(trashRelative(QStringLiteral("e"), QStringLiteral("attachments/free.png")), QByteArray("free"));
        root.write(trashRelative(QStringLiteral("e"), QStringLiteral("meta.txt")), QByteArray("2024-03-05,3"));
        root.write(dayRelative(day1, QStringLiteral("clash.png")), QByteArray("day's"));

        LogCapture log;
        // The memo and free.png come back although clash.png can't, since one blocked attachment
        // doesn't undo the restore. The one critical log line concerns the clash, and it is
        // written even when both files are equal.
        store.restoreMemo(store.listTrash().first());
        EXPECT_EQ(*store.memoStore().read(day1, 3), m) << c.what;
        EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("clash.png"))), QByteArray("day's")) << c.what;
        EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("free.png"))), QByteArray("free")) << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("⚠️ DayStore.restoreMemo: 附件"))) << c.what;
        EXPECT_EQ(log.lines(QtCriticalMsg).size(), 1) << c.what;
        // An identical copy is dropped, since the day has the same bytes. A different one stays in
        // the entry's folder, where its content can still be found.
        EXPECT_EQ(root.exists(trashRelative(QStringLiteral("e"), QStringLiteral("attachments/clash.png"))),
                  c.entryFolderStays)
            << c.what;
        // Even when the folder stays, it no longer counts as an entry, because its memo.md has
        // gone back to the day.
        EXPECT_TRUE(store.listTrash().isEmpty()) << c.what;
    }
}

TEST(DayStoreTrash, ABatchRestoreStopsAtTheFirstFailureAndKeepsWhatCameBack)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo first = memo(1, QStringLiteral("first"));
    const Memo second = memo(2, QStringLiteral("second"));
    const Memo third = memo(3, QStringLiteral("third"));
    put(root, day1, first);
    put(root, day2, second);
    put(root, day1, third);
    // Each entry is built by hand around the name that trashMemo returns, so the memo is trashed
    // while its variable is being set up. The order of the three is then free to choose for the
    // batch below.
    const DayStore::TrashEntry a{day1, first, store.trashMemo(day1, first)};
    const DayStore::TrashEntry b{day2, second, store.trashMemo(day2, second)};
    const DayStore::TrashEntry c{day1, third, store.trashMemo(day1, third)};
    // A plain file takes the place of the second memo's day folder, so nothing can be restored
    // into 2024-03-06. The first and third memos belong to the other day and would succeed by
    // themselves.
    ASSERT_TRUE(QDir(root.filePath(QStringLiteral("2024-03-06"))).removeRecursively());
    root.write(QStringLiteral("2024-03-06"), QByteArray("a file where the day folder should be"));

    // The first memo is back before the second fails and isn't undone. The third is never tried,
    // so its file stays out of the day and its entry remains listed beside the second.
    EXPECT_THROW(store.restoreTrashEntries({a, b, c}), FileError);
    EXPECT_EQ(*store.memoStore().read(day1, 1), first);
    EXPECT_FALSE(root.exists(dayRelative(day1, QStringLiteral("003.md"))));
    QStringList left = subdirs(store.listTrash());
    left.sort();
    EXPECT_EQ(left, QStringList({c.trashSubdir, b.trashSubdir})); // 2024-03-05_003, 2024-03-06_002
}

TEST(DayStoreTrash, DeletingForGoodTakesTheVersionsOfThatMemoOnly)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo trashed = memoWithVersion(store, root, day1, 1);
    // Same number as the trashed memo but on another day, which would expose a purge that went by
    // number alone.
    const Memo kept = memoWithVersion(store, root, day2, 1);
    const QString subdir = store.trashMemo(day1, trashed);
    // Moving a memo to the trash leaves its versions in place, so a restored memo still has its
    // history. Only deleting for good removes them.
    ASSERT_EQ(versionCount(store, day1, trashed), 1);

    store.deleteTrashEntries(store.listTrash());
    EXPECT_EQ(versionCount(store, day1, trashed), 0);
    EXPECT_EQ(versionCount(store, day2, kept), 1);
    EXPECT_FALSE(root.exists(trashRelative(subdir)));

    // An entry whose folder is already gone still has its versions removed.
    const Memo again = memoWithVersion(store, root, day1, 2);
    store.deleteTrashEntries({{day1, again, QStringLiteral("gone")}});
    EXPECT_EQ(versionCount(store, day1, again), 0);

    // Without an identity nothing is purged: another memo now holds that day and number.
    const Memo holder = memoWithVersion(store, root, day2, 5);
    Memo anonymous = memo(5, QStringLiteral("no identity"));
    // Day and number match the holder exactly and only the identity is absent. Purging by day and
    // number would destroy the history of a memo that is still in use.
    anonymous.memoId.reset();
    store.deleteTrashEntries({{day2, anonymous, QStringLiteral("gone")}});
    EXPECT_EQ(versionCount(store, day2, holder), 1);

    // A name that is no entry folder of the trash removes nothing beside it.
    root.write(QStringLiteral(".trash/2024-03-05_009/meta.txt"), QByteArray("x"));
    // Taken as paths below .trash, ".." would mean the whole data root and an empty name the trash
    // folder itself. Both calls return without an exception, and the next two checks show that
    // neither folder was removed.
    store.deleteTrashEntries({{day1, anonymous, QStringLiteral("..")}, {day1, anonymous, QString()}});
    EXPECT_TRUE(root.exists(QStringLiteral(".trash/2024-03-05_009/meta.txt")));
    EXPECT_TRUE(root.exists(dayRelative(day2, QStringLiteral("005.md"))));
}

TEST(DayStoreTrash, EmptyingRemovesTheWholeTrashFolderWithTheEntriesVersions)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // Emptying a trash that was never created is no error, and it doesn't create the folder
    // either.
    store.emptyTrash();
    EXPECT_FALSE(root.exists(QStringLiteral(".trash")));

    const Memo trashed = memoWithVersion(store, root, day1, 1);
    const Memo kept = memoWithVersion(store, root, day1, 2);
    store.trashMemo(day1, trashed);
    // Neither of these is a listed entry, so deleting entry by entry would leave them behind. They
    // go because the folder is removed as a whole after the entries' versions.
    root.write(QStringLiteral(".trash/_attachments/2024-03-05_101010/x.png"), QByteArray("x"));
    root.write(QStringLiteral(".trash/unlisted/stray.txt"), QByteArray("x"));

    store.emptyTrash();
    EXPECT_FALSE(root.exists(QStringLiteral(".trash")));
    EXPECT_EQ(versionCount(store, day1, trashed), 0);
    EXPECT_EQ(versionCount(store, day1, kept), 1);
}

// A quit stops emptying the trash or deleting entries for good before the next entry: what
// is left stays listed whole.
TEST(DayStoreTrash, AQuitStopsTheTrashCleanUpsBeforeTheNextEntry)
{
    const ProcessStopGuard quits;
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // memoWithVersion supplies the current copy as the argument, which is the one trashMemo
    // accepts. Each entry thus starts with one version, which is needed for the check at the end.
    store.trashMemo(day1, memoWithVersion(store, root, day1, 1));
    store.trashMemo(day2, memoWithVersion(store, root, day2, 1));
    const QList<DayStore::TrashEntry> before = store.listTrash();
    ASSERT_EQ(before.size(), 2);

    // Requested only once the entries and their listing are ready. The stop is then already
    // pending when a clean-up reaches its first entry, so nothing at all may be deleted.
    ProcessStop::shared().request();
    const std::function<void()> cleanUps[] = {[&] { store.emptyTrash(); }, [&] { store.deleteTrashEntries(before); }};
    for (const auto &cleanUp : cleanUps) {
        EXPECT_THROW(cleanUp(), CancellationError);
        // This also covers the folder removal at the end of emptyTrash: it must not happen after a
        // stop, or the remaining entries would go while their versions stayed.
        EXPECT_EQ(store.listTrash(), before);
        for (const DayStore::TrashEntry &entry : before)
            EXPECT_EQ(versionCount(store, entry.originalDate, entry.memo), 1) << "its versions stay with it";
    }
}

// What a process that died in the middle of a trash move or a restore left, each found as
// that death leaves it, and what the next start makes of it: every memo listed once, in
// its day or in the trash, with its files beside it, and nothing else touched.
TEST(DayStoreTrash, HalfDoneTrashMovesAndRestoresAreFinishedAtTheNextStart)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const auto writeMemo = [&](const QString &relative, const Memo &m) {
        root.write(relative, MemoStore::markdownDocument(m).toUtf8());
    };
    // Returns the numbers in the order listMemos gives them, so the expected {3, 1} below checks
    // the order as well as the absence of memo 2.
    const auto numbersIn = [&](const QDate &day) {
        QList<int> listed;
        for (const Memo &m : store.listMemos(day))
            listed.append(m.seqNumber);
        return listed;
    };
    // Stopped before the memo file left its day: the half-made entry holds only its meta.
    const Memo stillInDay = memo(1, QStringLiteral("still in its day"));
    put(root, day1, stillInDay);
    // A half-made entry carries the prefix .pending- before its final name. With memo.md missing
    // and 001.md still in the day, the memo never left, so the folder can be dropped.
    root.write(trashRelative(QStringLiteral(".pending-2024-03-05_001"), QStringLiteral("meta.txt")),
               QByteArray("2024-03-05,1"));
    // Stopped after the memo file left: its own file is still in the day, a shared one too.
    const Memo halfway = memo(2, QStringLiteral("halfway"), {QStringLiteral("own.png"), QStringLiteral("shared.png")});
    put(root, day1, memo(3, QStringLiteral("shares"), {QStringLiteral("shared.png")}));
    root.write(dayRelative(day1, QStringLiteral("own.png")), QByteArray("own"));
    root.write(dayRelative(day1, QStringLiteral("shared.png")), QByteArray("shared"));
    root.write(trashRelative(QStringLiteral(".pending-2024-03-05_002"), QStringLiteral("meta.txt")),
               QByteArray("2024-03-05,2"));
    writeMemo(trashRelative(QStringLiteral(".pending-2024-03-05_002"), QStringLiteral("memo.md")), halfway);
    // An earlier build wrote "meta.txt" last and died before it.
    const Memo withoutMeta = memo(7, QStringLiteral("never got its meta"));
    // The folder name still says 2024-03-06 and 007, and those are the day and number the entry is
    // expected to be listed with.
    writeMemo(trashRelative(QStringLiteral("2024-03-06_007_20240306101010123_1"), QStringLiteral("memo.md")),
              withoutMeta);
    // A restore put the memo file back and died before its attachment followed.
    const Memo restored = memo(4, QStringLiteral("restored"), {QStringLiteral("back.png")});
    // The memo in the day lists back.png, but the file is still in an entry without memo.md. The
    // restore is finished by moving the file over, after which the entry has no further use.
    put(root, day2, restored);
    root.write(trashRelative(QStringLiteral("2024-03-06_004"), QStringLiteral("meta.txt")), QByteArray("2024-03-06,4"));
    root.write(trashRelative(QStringLiteral("2024-03-06_004"), QStringLiteral("attachments/back.png")),
               QByteArray("b"));
    // Left alone: a finished restore's different file, an empty folder an earlier build
    // made, the removed attachments, and folders that are no entry of ours.
    root.write(dayRelative(day2, QStringLiteral("clash.png")), QByteArray("the day's"));
    root.write(trashRelative(QStringLiteral("2024-03-06_005"), QStringLiteral("meta.txt")), QByteArray("2024-03-06,5"));
    root.write(trashRelative(QStringLiteral("2024-03-06_005"), QStringLiteral("attachments/clash.png")),
               QByteArray("the entry's"));
    QDir(root.path()).mkpath(trashRelative(QStringLiteral("2024-03-06_009")));
    root.write(trashRelative(QStringLiteral("_attachments/20240301/old.png")), QByteArray("o"));
    root.write(trashRelative(QStringLiteral("notes/readme.txt")), QByteArray("the user's"));
    root.write(trashRelative(QStringLiteral(".other/file")), QByteArray("x"));
    const LogCapture log;

    const DayStore::Recovery recovery = store.finishInterruptedWrites();

    EXPECT_EQ(recovery, (DayStore::Recovery{3, 0}));
    EXPECT_EQ(numbersIn(day1), QList<int>({3, 1}));
    EXPECT_EQ(numbersIn(day2), QList<int>({4}));
    // A map sorts by folder name, which makes the checks independent of the order in which the
    // trash is listed.
    QMap<QString, DayStore::TrashEntry> trash;
    for (const DayStore::TrashEntry &entry : store.listTrash())
        trash.insert(entry.trashSubdir, entry);
    EXPECT_EQ(trash.keys(), (QStringList{"2024-03-05_002", "2024-03-06_007_20240306101010123_1"}));
    EXPECT_EQ(trash.value("2024-03-05_002"), (DayStore::TrashEntry{day1, halfway, "2024-03-05_002"}));
    EXPECT_EQ(trash.value("2024-03-06_007_20240306101010123_1"),
              (DayStore::TrashEntry{day2, withoutMeta, "2024-03-06_007_20240306101010123_1"}));
    EXPECT_EQ(root.read(trashRelative("2024-03-05_002", "attachments/own.png")), QByteArray("own"));
    EXPECT_EQ(root.read(trashRelative("2024-03-05_002", "attachments/shared.png")), QByteArray("shared"));
    EXPECT_FALSE(root.exists(dayRelative(day1, QStringLiteral("own.png"))));
    EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("shared.png"))), QByteArray("shared"));
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("back.png"))), QByteArray("b"));
    // Folder 004 has given its attachment back and 009 was empty from the start, so neither holds
    // anything worth keeping and both are gone.
    EXPECT_FALSE(root.exists(trashRelative("2024-03-06_004")));
    EXPECT_FALSE(root.exists(trashRelative("2024-03-06_009")));
    EXPECT_EQ(root.read(trashRelative("2024-03-06_005", "attachments/clash.png")), QByteArray("the entry's"));
    EXPECT_TRUE(root.exists(trashRelative("_attachments/20240301/old.png")));
    EXPECT_TRUE(root.exists(trashRelative("notes/readme.txt")));
    EXPECT_TRUE(root.exists(trashRelative(".other/file")));
    EXPECT_TRUE(root.files().filter(QStringLiteral(".pending-")).isEmpty());
    // Repairing these states is ordinary work and may not log anything critical, not even for the
    // differing clash.png.
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty()) << log.lines().join('\n').toStdString();

    // Nothing is left to do at the start after.
    EXPECT_EQ(store.finishInterruptedWrites(), (DayStore::Recovery{0, 0}));
}

TEST(DayStoreTrash, AFrozenRootRefusesEveryTrashChange)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    const Memo stored = memo(1, QStringLiteral("stored"));
    const Memo trashed = memo(2, QStringLiteral("trashed"));
    put(root, day1, stored);
    put(root, day1, trashed);
    // One memo has to be trashed before the freeze, since the frozen root would refuse that too.
    // It gives the restore and delete calls a real entry to work on.
    const DayStore::TrashEntry entry{day1, trashed, store.trashMemo(day1, trashed)};
    // The coordinator is shared by root path, so freezing it here also binds the store that was
    // created earlier.
    DataWriteCoordinator::shared(root.path()).freeze();
    const auto before = snapshot(root);
    using Operation = std::function<void()>;
    // Every call gets valid arguments and would succeed on an open root, so the freeze is the one
    // reason left for a refusal. The batch forms are listed separately because each must check for
    // itself, not just the single restore.
    const Operation operations[] = {
        [&] { store.trashMemo(day1, stored); },
        [&] { store.restoreMemo(entry); },
        [&] { store.restoreTrashEntries({entry}); },
        [&] { store.deleteTrashEntries({entry}); },
        [&] { store.emptyTrash(); },
    };
    for (const Operation &operation : operations)
        EXPECT_EQ(caught<WriteError>(operation)->kind(), WriteError::Kind::maintenance);
    EXPECT_EQ(snapshot(root), before);
    // Reading is still allowed while the root is frozen, and the entry is listed as before.
    EXPECT_EQ(store.listTrash(), QList<DayStore::TrashEntry>({entry}));
}

} // namespace
