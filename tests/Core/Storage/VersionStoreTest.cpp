/*
 * Checks how VersionStore saves, lists, restores and clears earlier states of a memo, using real
 * files in a temporary root. Most versions come about indirectly: a DayStore commit hands the
 * state it replaces to the version store, which files it under the memo's identity with the
 * clock's time in the name. Other version files are written by hand to try names, folders and
 * contents a commit would not produce. Commits and restores take the state the caller believes is
 * stored, so a test must carry its current memo along from step to step. Refused operations are
 * checked by comparing snapshots of the root.
 */
#include "Core/Storage/VersionStore.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/FileError.h"
#include "support/StorageTestKit.h"
#include "support/UnlistableFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace StorageTestKit;
using WriteError = DataWriteCoordinator::WriteError;

QStringList bodies(const QList<VersionEntry> &entries)
{
    QStringList result;
    for (const VersionEntry &entry : entries)
        result.append(entry.memo.body);
    return result;
}

// A root with one memo and the stores over it, on a clock the test moves.
struct VersionFixture {
    // Members are initialised in the order declared: the paths need the root, and both stores need
    // the paths and the clock. Keep this order when adding members.
    TempRoot root;
    ManualClock clock;
    DiskPaths paths{root.path()};
    // Both stores run on the same manual clock, so version times are exact and a test can predict
    // file names.
    DayStore days{paths, clock.clock()};
    VersionStore versions{paths, MemoStore(paths), VersionStore::defaultMaxVersions, clock.clock()};
    // The state the test believes is on disk. It must follow each successful write, or the next
    // commit based on it is refused as a conflict.
    Memo current = memo(1, QStringLiteral("v0"));

    VersionFixture() { put(root, day1, current); }

    // Commits a new body at the clock's present moment and moves the clock on.
    void commit(const QString &body, qint64 advanceMs = 1000)
    {
        // The version saved is the state being replaced, not the new one: committing "v1" over
        // "v0" leaves "v0" in the list.
        Memo next = current;
        next.body = body;
        days.commitMemo(next, day1, current);
        current = next;
        // Moving the clock on gives the next version a later time, so the order of the list is
        // certain.
        clock.advanceMs(advanceMs);
    }

    QString identityRelative() const
    {
        // Cuts off the root and the slash after it, giving ".versions/by-id/" plus the hex name,
        // the form in which the root lists its files. The current memo must have an identity here.
        return versions.identityDirectory(*current.memoId).mid(root.path().size() + 1);
    }

    // A version file put in place by hand: `relative` below ".versions".
    void putVersion(const QString &relative, const Memo &state) const
    {
        root.write(QStringLiteral(".versions/") + relative, MemoStore::markdownDocument(state).toUtf8());
    }
};

TEST(VersionStore, IdentityFolderIsTheHexOfTheIdentitysUtf8Bytes)
{
    TempRoot root;
    const VersionStore store(DiskPaths(root.path()), MemoStore(DiskPaths(root.path())));
    const QString folder = store.identityDirectory(QStringLiteral("memo_0123456789abcdef0123456789abcdef"));
    const QString name = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    EXPECT_EQ(folder, root.path() + QStringLiteral("/.versions/by-id/") + name);
    // The identity has 37 bytes, 5 for "memo_" and 32 for the digits, and each byte takes two hex
    // characters: 74.
    EXPECT_EQ(name.size(), 74);
    EXPECT_TRUE(name.startsWith(QStringLiteral("6d656d6f5f")));
    // One character outside ASCII takes three UTF-8 bytes, hence six hex characters.
    EXPECT_TRUE(store.identityDirectory(QStringLiteral("笔")).endsWith(QStringLiteral("/e7ac94")));

    // Refused are the empty name, the two names that mean a folder, and names with either kind of
    // slash. Dots are fine inside a longer name, as "..png" below shows.
    for (const char *unsafe : {"", ".", "..", "a/b", "a\\b"})
        EXPECT_FALSE(VersionStore::isSafeFilename(QString::fromUtf8(unsafe))) << unsafe;
    for (const char *safe : {"A1B2C3D4.png", "..png", "a..b", "照片 1.jpg"})
        EXPECT_TRUE(VersionStore::isSafeFilename(QString::fromUtf8(safe))) << safe;
}

TEST(VersionStore, TwentyNewestVersionsRemainOrderedByTheirNumericTime)
{
    VersionFixture f;
    // 50 ms apart: names such as "….1_…" and "….15_…" whose text order is not their time order.
    for (int i = 1; i <= 21; ++i)
        f.commit(QStringLiteral("v%1").arg(i), 50);

    // The 21 commits replaced v0 to v20, which is one version more than the limit, so the oldest,
    // v0, has been dropped.
    const QList<VersionEntry> entries = f.versions.listVersions(day1, 1, f.current.memoId);
    QStringList expected;
    for (int i = 20; i >= 1; --i)
        expected << QStringLiteral("v%1").arg(i);
    EXPECT_EQ(bodies(entries), expected);
    // Counts the files on disk too: the dropped version must be deleted, not merely left out of
    // the list.
    EXPECT_EQ(f.root.files().filter(f.identityRelative()).size(), 20);
    // The newest version was saved by the 21st commit, after 20 steps of 50 ms, so exactly one
    // second after the clock's start.
    EXPECT_TRUE(entries.first().filename.contains(QStringLiteral("/1700000001.0_"))) << entries.first().filename.toStdString();
    for (qsizetype i = 1; i < entries.size(); ++i)
        EXPECT_GT(entries.at(i - 1).timestamp, entries.at(i).timestamp);
}

TEST(VersionStore, NothingIsSavedForUnchangedAnonymousOrMissingStates)
{
    VersionFixture f;
    // The first call passes the very state that is stored, and the second names a number with no
    // memo behind it. Neither leaves anything to save.
    f.versions.saveIfNeeded(day1, 1, f.current);
    f.versions.saveIfNeeded(day1, 7, f.current);
    Memo anonymous = memo(2, QStringLiteral("old file"));
    // An empty identity marks a memo without one. Its commit still goes through, but there is no
    // identity to file a version under.
    anonymous.memoId = QString();
    put(f.root, day1, anonymous);
    Memo changed = anonymous;
    changed.body = QStringLiteral("changed");
    f.days.commitMemo(changed, day1, anonymous);
    EXPECT_FALSE(f.root.exists(QStringLiteral(".versions")));
    EXPECT_EQ(f.days.memoStore().read(day1, 2)->body, QStringLiteral("changed"));

    // A changed body alone would call for a version. The differing identity must stop it, or one
    // memo's history would receive another memo's state.
    Memo foreign = f.current;
    foreign.body = QStringLiteral("x");
    foreign.memoId = Memo::makeMemoId();
    EXPECT_EQ(caught<WriteError>([&] { f.versions.saveIfNeeded(day1, 1, foreign); })->kind(),
              WriteError::Kind::identityChanged);
    // Leaving the identity out is no way round the check either, since the stored memo has one.
    foreign.memoId.reset();
    EXPECT_EQ(caught<WriteError>([&] { f.versions.saveIfNeeded(day1, 1, foreign); })->kind(),
              WriteError::Kind::identityChanged);
    EXPECT_FALSE(f.root.exists(QStringLiteral(".versions")));
}

TEST(VersionStore, DroppedAttachmentsAreCopiedAsideOnceAndUnsafeNamesNever)
{
    VersionFixture f;
    f.root.write(dayRelative(day1, QStringLiteral("photo.png")), QByteArray("original photo"));
    f.root.write(QStringLiteral("outside.txt"), QByteArray("outside"));
    Memo withFiles = f.current;
    // One usable name among three unsafe ones and one with no file behind it.
    withFiles.setAttachments({QStringLiteral("photo.png"), QStringLiteral("../outside.txt"), QStringLiteral(".."),
                              QStringLiteral("a\\b"), QStringLiteral("missing.png")});
    // updateMemo replaces the stored memo without saving a version, so it can set up a state
    // without adding to the history.
    f.days.updateMemo(withFiles, day1, f.current);
    f.current = withFiles;

    // A change that keeps the list copies nothing.
    f.commit(QStringLiteral("new words, same files"));
    const QString copies = f.identityRelative() + QStringLiteral("/attachments/");
    EXPECT_TRUE(f.root.files().filter(copies).isEmpty());

    Memo dropped = f.current;
    dropped.setAttachments({});
    f.days.commitMemo(dropped, day1, f.current);
    // Only the photo is copied. The unsafe names are passed over, and the missing file does not
    // make the commit fail.
    EXPECT_EQ(f.root.files().filter(copies), QStringList({copies + QStringLiteral("photo.png")}));
    EXPECT_EQ(f.root.read(copies + QStringLiteral("photo.png")), QByteArray("original photo"));

    // Dropped again later: the first copy stays as it was.
    f.root.write(dayRelative(day1, QStringLiteral("photo.png")), QByteArray("a newer photo"));
    // Lists the photo again and then drops it a second time. Each commit names the state left by
    // the one before, otherwise it would be refused.
    f.days.commitMemo(f.current, day1, dropped);
    f.days.commitMemo(dropped, day1, f.current);
    EXPECT_EQ(f.root.read(copies + QStringLiteral("photo.png")), QByteArray("original photo"));
    EXPECT_EQ(f.root.read(QStringLiteral("outside.txt")), QByteArray("outside"));
}

// A dropped attachment that is a link out of the root is read through it: the copy kept
// beside the versions is a plain file of the root, and the file behind the link stays as
// it was. A save that fails on the way leaves none of the folders it made behind.
TEST(VersionStore, DroppedAttachmentsAreReadThroughLinksAndAFailedSaveLeavesNoFolder)
{
    // Puts the list on the stored memo first, then drops all of it in a commit, which is the step
    // that copies files aside. f.current stays at the listed state, so after a successful drop it
    // no longer matches the disk.
    const auto dropAll = [](VersionFixture &f, const QStringList &attachments) {
        Memo listed = f.current;
        listed.setAttachments(attachments);
        f.days.updateMemo(listed, day1, f.current);
        f.current = listed;
        Memo dropped = f.current;
        dropped.setAttachments({});
        f.days.commitMemo(dropped, day1, f.current);
    };
    {
        VersionFixture f;
        // A second root of its own plays the place outside, so its files can be checked for
        // changes afterwards.
        TempRoot outside;
        outside.write(QStringLiteral("photo.png"), QByteArray("outside photo"));
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("photo.png")),
                                f.root.filePath(dayRelative(day1, QStringLiteral("photo.png")))));
        dropAll(f, {QStringLiteral("photo.png")});
        const QString copy = f.identityRelative() + QStringLiteral("/attachments/photo.png");
        EXPECT_EQ(f.root.read(copy), QByteArray("outside photo"));
        EXPECT_FALSE(QFileInfo(f.root.filePath(copy)).isSymLink());
        EXPECT_EQ(outside.files(), QStringList{QStringLiteral("photo.png")});
        EXPECT_EQ(outside.read(QStringLiteral("photo.png")), QByteArray("outside photo"));
    }
    {
        VersionFixture f;
        f.root.write(dayRelative(day1, QStringLiteral("locked.png")), QByteArray("picture"));
        {
            // Mode 0311: its owner may not read it.
            const UnlistableFolder unreadable(f.root, dayRelative(day1, QStringLiteral("locked.png")));
            // Listing the file succeeds because that doesn't read it; the error comes from the
            // commit, which has to copy it.
            EXPECT_TRUE(caught<FileError>([&] { dropAll(f, {QStringLiteral("locked.png")}); }));
        }
        EXPECT_FALSE(f.root.exists(QStringLiteral(".versions")));
        // The memo still lists the file: when its version can't be saved, the commit does not
        // replace it.
        EXPECT_EQ(f.days.memoStore().read(day1, 1)->attachments(), QStringList{QStringLiteral("locked.png")});
    }
}

TEST(VersionStore, ListingKeepsOnlyThisMemosWellNamedVersionsNewestFirst)
{
    VersionFixture f;
    Memo older = f.current;
    older.body = QStringLiteral("older layout");
    Memo other = memo(2, QStringLiteral("another memo"));
    const QString id = f.identityRelative().mid(QStringLiteral(".versions/").size());

    // Only A and B count in this folder. C and D have no number before the underscore, E has the
    // wrong ending, F holds another memo, and G can't be read as a memo.
    f.putVersion(id + QStringLiteral("/1700000100.0_A.md"), older);
    f.putVersion(id + QStringLiteral("/1700000300.5_B.md"), f.current);
    f.putVersion(id + QStringLiteral("/notanumber_C.md"), f.current);
    f.putVersion(id + QStringLiteral("/_D.md"), f.current);
    f.putVersion(id + QStringLiteral("/1700000400.0_E.txt"), f.current);
    f.putVersion(id + QStringLiteral("/1700000500.0_F.md"), other);
    f.root.write(QStringLiteral(".versions/") + id + QStringLiteral("/1700000600.0_G.md"), QByteArray("no header"));
    // Folders named by day and number are a second place for versions, and their files are merged
    // into the same list.
    f.putVersion(QStringLiteral("2024-03-05_001/1700000200.0_H.md"), older);
    f.putVersion(QStringLiteral("2024-03-05_001/1700000300.5_I.md"), older);

    // Without an identity from the caller, the versions in the identity folder are still found
    // from day and number.
    const QList<VersionEntry> entries = f.versions.listVersions(day1, 1, std::nullopt);
    QStringList files;
    for (const VersionEntry &entry : entries)
        files << entry.filename;
    EXPECT_EQ(files, QStringList({id + QStringLiteral("/1700000300.5_B.md"),
                                  QStringLiteral("2024-03-05_001/1700000300.5_I.md"),
                                  QStringLiteral("2024-03-05_001/1700000200.0_H.md"),
                                  id + QStringLiteral("/1700000100.0_A.md")}));
    // The number in the name is in seconds, so 1700000300.5 becomes 1700000300500 milliseconds.
    EXPECT_EQ(entries.first().timestamp, QDateTime::fromMSecsSinceEpoch(1700000300500));
    EXPECT_EQ(entries.first().memo.seqNumber, 1);

    EXPECT_TRUE(f.versions.listVersions(day2, 1, std::nullopt).isEmpty());
    // An empty identity is not the same as none given: it finds nothing, while std::nullopt above
    // found four versions.
    EXPECT_TRUE(f.versions.listVersions(day1, 1, QString()).isEmpty());
}

TEST(VersionStore, RestoreBringsBackTheVersionThroughTheCheckedCommit)
{
    VersionFixture f;
    f.root.write(dayRelative(day1, QStringLiteral("photo.png")), QByteArray("photo"));
    Memo withPhoto = f.current;
    withPhoto.setAttachments({QStringLiteral("photo.png")});
    f.days.updateMemo(withPhoto, day1, f.current);
    Memo imported = withPhoto;
    imported.body = QStringLiteral("v1");
    imported.setAttachments({});
    imported.setSourceId(QStringLiteral("src-1"));
    f.days.commitMemo(imported, day1, withPhoto); // the photo is copied aside with the version
    f.current = imported;
    // With the photo gone from the day folder, the restore can only get it from the copy kept
    // beside the versions.
    FileKit::removeFile(f.root.filePath(dayRelative(day1, QStringLiteral("photo.png"))));
    // The restore saves a version of its own, which needs a later time than the chosen one to be
    // listed first.
    f.clock.advanceMs(1000);

    const VersionEntry chosen = f.versions.listVersions(day1, 1, f.current.memoId).first();
    ASSERT_EQ(chosen.memo, withPhoto);

    // The last argument is the state the caller believes is stored; the restore goes ahead only if
    // that still holds.
    f.versions.restore(day1, 1, chosen, f.current);
    Memo expected = withPhoto;
    expected.setSourceId(QStringLiteral("src-1")); // kept from the stored memo: the version had none
    EXPECT_EQ(*f.days.memoStore().read(day1, 1), expected);
    EXPECT_EQ(f.root.read(dayRelative(day1, QStringLiteral("photo.png"))), QByteArray("photo"));

    const QList<VersionEntry> entries = f.versions.listVersions(day1, 1, f.current.memoId);
    // One version from the commit and one from the restore. updateMemo added none, and the chosen
    // version stays in the list after use.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.first().memo, imported); // the replaced state is the newest version
    EXPECT_EQ(entries.at(1).filename, chosen.filename);
}

TEST(VersionStore, RestoreRefusesStaleCallersForeignPathsAndMissingCopies)
{
    VersionFixture f;
    Memo withPhoto = f.current;
    // No such file was ever written, so the version made by the next commit names an attachment
    // that can't be brought back.
    withPhoto.setAttachments({QStringLiteral("gone.png")});
    f.days.updateMemo(withPhoto, day1, f.current);
    f.current = withPhoto;
    f.commit(QStringLiteral("v1"));
    const VersionEntry version = f.versions.listVersions(day1, 1, f.current.memoId).first();
    // Takes the last part of the path, the hex folder name of a freshly made identity that belongs
    // to no memo here.
    const QString otherId = VersionStore(f.paths, MemoStore(f.paths)).identityDirectory(Memo::makeMemoId()).section(u'/', -1);
    // The content is a valid state of the current memo, so only the folder it lies in can cause
    // the refusal.
    f.putVersion(QStringLiteral("by-id/") + otherId + QStringLiteral("/1700000000.0_X.md"), f.current);
    f.root.write(QStringLiteral("outside.md"), MemoStore::markdownDocument(f.current).toUtf8());

    const auto before = snapshot(f.root);
    Memo stale = f.current;
    stale.body = QStringLiteral("what the caller saw long ago");
    // The version itself is genuine; only the caller's idea of the stored memo is out of date.
    EXPECT_EQ(caught<WriteError>([&] { f.versions.restore(day1, 1, version, stale); })->kind(), WriteError::Kind::conflict);
    EXPECT_EQ(snapshot(f.root), before);

    const QString id = f.identityRelative().mid(QStringLiteral(".versions/").size());
    // The first two paths lead from ".versions" to the real outside.md. Then come an absolute
    // path, a file in another identity's folder, one nested too deep, and a well-placed name with
    // no file.
    for (const QString &path : {QStringLiteral("../outside.md"), QStringLiteral("by-id/../../outside.md"),
                                QStringLiteral("/etc/passwd"), QStringLiteral("by-id/") + otherId + QStringLiteral("/1700000000.0_X.md"),
                                id + QStringLiteral("/attachments/x.md"), id + QStringLiteral("/missing.md")}) {
        // Everything but the file name is taken from a genuine version, so the path alone decides.
        VersionEntry forged = version;
        forged.filename = path;
        EXPECT_EQ(caught<WriteError>([&] { f.versions.restore(day1, 1, forged, f.current); })->kind(),
                  WriteError::Kind::identityChanged)
            << path.toStdString();
    }
    EXPECT_EQ(snapshot(f.root), before);

    // The version lists "gone.png", which the day no longer has and no copy was kept of.
    const std::optional<FileError> missing = caught<FileError>([&] { f.versions.restore(day1, 1, version, f.current); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), FileError::Kind::noSuchFile);
    EXPECT_EQ(missing->message(), QStringLiteral("此历史版本的附件已缺失，未替换当前笔记：gone.png"));
    // Nothing has changed, so a missing attachment stops the restore before the memo is replaced
    // or a version of it saved.
    EXPECT_EQ(snapshot(f.root), before);
}

TEST(VersionStore, ClearingRemovesOnlyThisMemosVersions)
{
    VersionFixture f;
    f.root.write(dayRelative(day1, QStringLiteral("p.png")), QByteArray("p"));
    Memo withPhoto = f.current;
    withPhoto.setAttachments({QStringLiteral("p.png")});
    f.days.updateMemo(withPhoto, day1, f.current);
    f.current = withPhoto;
    Memo dropped = f.current;
    dropped.setAttachments({});
    // Leaves both a version and a copy of the attachment in the identity folder, so clearing has
    // more than version files to remove.
    f.days.commitMemo(dropped, day1, f.current);
    f.current = dropped;
    f.commit(QStringLiteral("v2"));
    f.putVersion(QStringLiteral("2024-03-05_001/1700000000.0_OLD.md"), f.current);

    Memo neighbour = memo(2, QStringLiteral("n0"));
    put(f.root, day1, neighbour);
    Memo neighbourNext = neighbour;
    neighbourNext.body = QStringLiteral("n1");
    f.days.commitMemo(neighbourNext, day1, neighbour);
    // Lies in the folder named for memo 1 but holds memo 2, so clearing must go by what a file
    // contains and not by its folder.
    f.putVersion(QStringLiteral("2024-03-05_001/1700000001.0_NEIGHBOUR.md"), neighbour);

    const auto beforeEmpty = snapshot(f.root);
    // An empty identity and a day without such a memo both match nothing, and the call must then
    // leave the disk alone without raising an error.
    f.versions.deleteAllVersions(day1, 1, QString());
    f.versions.deleteAllVersions(day2, 1, std::nullopt);
    EXPECT_EQ(snapshot(f.root), beforeEmpty);

    f.versions.deleteAllVersions(day1, 1, std::nullopt);
    // The whole identity folder goes, along with the attachment copy in it.
    EXPECT_FALSE(f.root.exists(f.identityRelative()));
    EXPECT_FALSE(f.root.exists(QStringLiteral(".versions/2024-03-05_001/1700000000.0_OLD.md")));
    EXPECT_TRUE(f.root.exists(QStringLiteral(".versions/2024-03-05_001/1700000001.0_NEIGHBOUR.md")));
    // One version comes from the neighbour's own commit; the other is the file in memo 1's folder,
    // which is found by its identity.
    EXPECT_EQ(f.versions.listVersions(day1, 2, neighbour.memoId).size(), 2);
    EXPECT_TRUE(f.versions.listVersions(day1, 1, std::nullopt).isEmpty());
}

TEST(VersionStore, AFrozenRootStillListsButNeitherRestoresNorClears)
{
    VersionFixture f;
    f.commit(QStringLiteral("v1"));
    const QList<VersionEntry> entries = f.versions.listVersions(day1, 1, f.current.memoId);
    ASSERT_EQ(entries.size(), 1);
    // Freezes the coordinator shared by everything on this root, so stores that already exist are
    // held back too. The version is committed before this, since no commit would pass afterwards.
    DataWriteCoordinator::shared(f.root.path()).freeze();
    const auto before = snapshot(f.root);
    EXPECT_EQ(caught<WriteError>([&] { f.versions.restore(day1, 1, entries.first(), f.current); })->kind(),
              WriteError::Kind::maintenance);
    EXPECT_EQ(caught<WriteError>([&] { f.versions.deleteAllVersions(day1, 1, f.current.memoId); })->kind(),
              WriteError::Kind::maintenance);
    // The body has to differ from the stored one, because an unchanged memo would give
    // saveIfNeeded nothing to do.
    Memo next = f.current;
    next.body = QStringLiteral("v2");
    EXPECT_EQ(caught<WriteError>([&] { f.versions.saveIfNeeded(day1, 1, next); })->kind(),
              WriteError::Kind::maintenance);
    EXPECT_EQ(snapshot(f.root), before);
    EXPECT_EQ(f.versions.listVersions(day1, 1, f.current.memoId).size(), 1);
}

} // namespace
