/*
 * Runs the attachment manager on temporary data roots and checks how files enter a day folder,
 * move between days and leave for the attachment trash. Imports copy a file under a stored name,
 * pending attachments are copied from their source day to the destination day, and removals move
 * files below .trash/_attachments. The tests look at the error thrown and also at what is left on
 * disk, since a refused or stopped operation must not leave partial results. Freezing a root or
 * requesting a process stop acts through shared objects, which the manager consults without being
 * told.
 */
#include "Core/Storage/AttachmentManager.h"

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "support/ProcessStopGuard.h"
#include "support/SpecialFiles.h"
#include "support/StorageTestKit.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace StorageTestKit;
using ImportError = AttachmentManager::ImportError;

// Finds the pattern anywhere in the text, so callers put ^ and $ around it to test a whole name.
bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption).match(text).hasMatch();
}

TEST(AttachmentManager, ImportCopiesTheFileUnderAFreshStoredName)
{
    TempRoot outside;
    outside.write(QStringLiteral("Photo.JPG"), QByteArray("jpeg bytes"));
    outside.write(QStringLiteral("README"), QByteArray("plain"));
    TempRoot root;
    const AttachmentManager manager{DiskPaths(root.path())};

    const AttachmentManager::ImportResult photo = manager.importFile(outside.filePath(QStringLiteral("Photo.JPG")), day1);
    // The stem is replaced by eight capital hex digits and the extension is lowered, so Photo.JPG
    // becomes something like 0A1B2C3D.jpg; the name it came with survives only in originalName.
    EXPECT_TRUE(matches(QStringLiteral("^[0-9A-F]{8}\\.jpg$"), photo.filename)) << photo.filename.toStdString();
    EXPECT_EQ(photo.originalName, QStringLiteral("Photo.JPG"));
    EXPECT_EQ(root.read(dayRelative(day1, photo.filename)), QByteArray("jpeg bytes"));
    EXPECT_TRUE(outside.exists(QStringLiteral("Photo.JPG")));

    const AttachmentManager::ImportResult plain = manager.importFile(outside.filePath(QStringLiteral("README")), day1);
    EXPECT_TRUE(matches(QStringLiteral("^[0-9A-F]{8}$"), plain.filename)) << plain.filename.toStdString();

    // The first root already has its day folder from the imports above, so a new one is needed to
    // show that a failed import does not create it.
    TempRoot empty;
    const AttachmentManager other{DiskPaths(empty.path())};
    EXPECT_EQ(*caught<ImportError>([&] { other.importFile(outside.filePath(QStringLiteral("gone.png")), day1); }),
              ImportError::fileNotFound());
    EXPECT_TRUE(empty.files().isEmpty());
    EXPECT_FALSE(empty.exists(QStringLiteral("2024-03-05")));
}

// A recording of the drafts is stored under the name its draft already implies, so an
// import the process did not live to record is found again rather than made twice; a file
// of that name it cannot be is left alone.
TEST(AttachmentManager, ARecordingIsStoredUnderItsOwnNameAndItsEarlierCopyTakenAgain)
{
    // The place matters as well as the name: the end of this test imports the same file name from
    // another folder and gets fresh names.
    const QString recordingRelative = QStringLiteral(".drafts/recordings/voice_7.m4a");
    const struct {
        const char *name;
        // Prepares the day before the import, given the name the recording is going to ask for.
        std::function<void(const TempRoot &root, const QString &stored)> before;
        // Whether the import must end up under that name; false means it has to choose another
        // one.
        bool ownName;
    } cases[] = {
        {"nothing there yet", [](const TempRoot &, const QString &) {}, true},
        {"its earlier copy",
         [](const TempRoot &root, const QString &stored) {
             // The same bytes as the recording, listed by no memo, count as the copy of an earlier
             // import and are used again.
             root.write(dayRelative(day1, stored), QByteArray("voice"));
         },
         true},
        {"another file of that name",
         [](const TempRoot &root, const QString &stored) {
             // Different bytes under the wanted name belong to some other file, so the import has
             // to step aside instead of overwriting it.
             root.write(dayRelative(day1, stored), QByteArray("other"));
         },
         false},
        {"a copy a memo lists",
         [](const TempRoot &root, const QString &stored) {
             root.write(dayRelative(day1, stored), QByteArray("voice"));
             // The bytes match here too, but a memo already lists the file. Sharing it would tie
             // two memos to one attachment, so the recording gets its own copy.
             put(root, day1, memo(1, QStringLiteral("已发送"), {stored}));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        root.write(recordingRelative, QByteArray("voice"));
        const QString recording = root.filePath(recordingRelative);
        const QString stored = AttachmentManager::recordingStoredName(recording);
        ASSERT_TRUE(matches(QStringLiteral("^[0-9A-F]{8}\\.m4a$"), stored)) << stored.toStdString();
        c.before(root, stored);
        // Stays empty when the day has no file of that name yet, which skips the comparison after
        // the import.
        const QByteArray before =
            root.exists(dayRelative(day1, stored)) ? root.read(dayRelative(day1, stored)) : QByteArray();

        const AttachmentManager::ImportResult imported =
            AttachmentManager(DiskPaths(root.path())).importFile(recording, day1);
        // Compared with the flag in both directions, so taking the name when it should be avoided
        // fails just like avoiding it when it is free.
        EXPECT_EQ(imported.filename == stored, c.ownName);
        EXPECT_EQ(imported.originalName, QStringLiteral("voice_7.m4a"));
        EXPECT_EQ(root.read(dayRelative(day1, imported.filename)), QByteArray("voice"));
        if (!before.isEmpty()) {
            EXPECT_EQ(root.read(dayRelative(day1, stored)), before) << "the file there stays as it was";
        }
    }

    // The same file anywhere else is an ordinary import under a fresh name.
    TempRoot root;
    TempRoot outside;
    outside.write(QStringLiteral("voice_7.m4a"), QByteArray("voice"));
    const QString elsewhere = outside.filePath(QStringLiteral("voice_7.m4a"));
    const AttachmentManager manager{DiskPaths(root.path())};
    const QString first = manager.importFile(elsewhere, day1).filename;
    // The second import has the same bytes as the first and still gets another name, so equal
    // content alone does not lead to reuse.
    EXPECT_NE(manager.importFile(elsewhere, day1).filename, first);
}

// A folder, pipe, socket or device is never an attachment: refused by its kind before a day
// folder is made, and never opened (a pipe's opening would wait for a writer).
TEST(AttachmentManager, OnlyARegularFileBecomesAnAttachment)
{
    TempRoot outside;
    const SpecialFiles special(outside.path());
    TempRoot root;
    const AttachmentManager manager{DiskPaths(root.path())};
    for (const SpecialFiles::Entry &entry : special.entries()) {
        SCOPED_TRACE(entry.label);
        const std::optional<ImportError> refused = caught<ImportError>([&] { manager.importFile(entry.path, day1); });
        // Must be an assertion that ends the test, because the lines below dereference the
        // optional.
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, ImportError::notRegularFile(entry.path, entry.isFolder));
        EXPECT_TRUE(refused->message().contains(QFileInfo(entry.path).fileName())) << refused->message().toStdString();
        EXPECT_TRUE(root.files().isEmpty());
        // Checked apart from the file list, which does not show folders: an empty day folder left
        // behind would go unnoticed there.
        EXPECT_FALSE(root.exists(QStringLiteral("2024-03-05")));
    }
}

// A copy asked to stop ends between two pieces and leaves neither the file nor its temporary
// in the day; one whose process is stopping copies nothing at all.
TEST(AttachmentManager, AStoppedCopyLeavesNothingInTheDay)
{
    TempRoot outside;
    // One mebibyte is large enough for the copy to run in several pieces, with a question about
    // stopping in between.
    outside.write(QStringLiteral("big.bin"), QByteArray(1024 * 1024, 'x'));
    const QString source = outside.filePath(QStringLiteral("big.bin"));
    TempRoot root;
    const AttachmentManager manager{DiskPaths(root.path())};

    int asked = 0;
    // Says no to the first three questions and yes to the fourth. A final count of 4 therefore
    // shows that the copy got under way and that nothing was asked again after the yes.
    const auto stopAfterTwoPieces = [&asked] { return ++asked > 3; };
    EXPECT_TRUE(caught<CancellationError>([&] { manager.importFile(source, day1, stopAfterTwoPieces); }));
    EXPECT_EQ(asked, 4) << "stopped during the copy, not before it";
    EXPECT_TRUE(root.files().isEmpty()) << root.files().join(u',').toStdString();

    {
        // The stop request is shared by the whole process, so the guard lives in a block of its
        // own and takes the request back before anything else runs.
        const ProcessStopGuard withdraw;
        ProcessStop::shared().request();
        EXPECT_TRUE(caught<CancellationError>([&] { manager.importFile(source, day1); }));
    }
    EXPECT_TRUE(root.files().isEmpty()) << root.files().join(u',').toStdString();
    EXPECT_TRUE(outside.exists(QStringLiteral("big.bin")));
}

TEST(AttachmentManager, RemovedFilesGoToTheAttachmentTrashAndNeverOverwriteEachOther)
{
    TempRoot root;
    // A fixed time puts both removals into the same folder, 2024-03-05_214007, which is what
    // forces the name clash.
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(21, 40, 7)));
    const AttachmentManager manager(DiskPaths(root.path()), clock.clock());
    root.write(dayRelative(day1, QStringLiteral("A.png")), QByteArray("first"));
    root.write(dayRelative(day2, QStringLiteral("A.png")), QByteArray("second"));

    manager.deleteFile(QStringLiteral("A.png"), day1);
    // Removing a file that is no longer there counts as done, so a repeated call is harmless and
    // adds nothing to the trash.
    EXPECT_NO_THROW(manager.deleteFile(QStringLiteral("A.png"), day1)); // already gone
    manager.deleteFile(QStringLiteral("A.png"), day2);                 // same second

    const QString folder = QStringLiteral(".trash/_attachments/2024-03-05_214007/");
    EXPECT_EQ(root.read(folder + QStringLiteral("A.png")), QByteArray("first"));
    const QStringList files = root.files();
    ASSERT_EQ(files.size(), 2);
    // The order of the two files depends on the random prefix, so the second one is found as
    // whichever is not the plain A.png.
    const QString second = files.at(0) == folder + QStringLiteral("A.png") ? files.at(1) : files.at(0);
    // The later file gives way: it gets a 36-character UUID and an underscore before its name,
    // while the first keeps the plain name.
    EXPECT_TRUE(matches(QStringLiteral("^\\.trash/_attachments/2024-03-05_214007/[0-9A-F-]{36}_A\\.png$"), second))
        << second.toStdString();
    EXPECT_EQ(root.read(second), QByteArray("second"));
}

TEST(AttachmentManager, RemovalIgnoresNamesThatLeadOutOfTheDayFolder)
{
    TempRoot root;
    const AttachmentManager manager{DiskPaths(root.path())};
    root.write(QStringLiteral("secret.txt"), QByteArray("outside the day"));
    root.write(dayRelative(day1, QStringLiteral("keep.png")), QByteArray("k"));
    // The whole root is compared afterwards, so a file moved to the trash would show as well as
    // one that was lost.
    const auto before = snapshot(root);
    for (const QString &name : {QStringLiteral("../secret.txt"), QStringLiteral(".."), QStringLiteral("."),
                                QStringLiteral(""), QStringLiteral("..\\secret.txt")})
        EXPECT_NO_THROW(manager.deleteFile(name, day1)) << name.toStdString();
    EXPECT_EQ(snapshot(root), before);
}

TEST(AttachmentManager, PendingAttachmentsAreCopiedIntoTheDestinationDayOnlyWhenNeeded)
{
    TempRoot root;
    const AttachmentManager manager{DiskPaths(root.path())};
    root.write(dayRelative(day1, QStringLiteral("same.png")), QByteArray("same"));
    root.write(dayRelative(day2, QStringLiteral("same.png")), QByteArray("same"));
    root.write(dayRelative(day1, QStringLiteral("new.m4a")), QByteArray("audio"));
    root.write(dayRelative(day1, QStringLiteral("clash.png")), QByteArray("mine"));
    root.write(dayRelative(day2, QStringLiteral("clash.png")), QByteArray("theirs"));

    // Already in place, or equal in the destination: nothing is copied.
    manager.preparePendingAttachments({QStringLiteral("same.png")}, {}, day1, day1);
    // Only new.m4a is copied: same.png already has equal bytes in the destination, so it is
    // accepted as it stands.
    manager.preparePendingAttachments({QStringLiteral("same.png"), QStringLiteral("new.m4a")}, {}, day1, day2);
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("new.m4a"))), QByteArray("audio"));
    // The source stays in its day, as this is a copy and not a move.
    EXPECT_TRUE(root.exists(dayRelative(day1, QStringLiteral("new.m4a"))));

    // Here the two days hold different bytes under one name. Neither may replace the other, so the
    // call fails and the destination keeps its own.
    const std::optional<ImportError> clash = caught<ImportError>(
        [&] { manager.preparePendingAttachments({QStringLiteral("clash.png")}, {}, day1, day2); });
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->kind(), ImportError::Kind::copyFailed);
    EXPECT_EQ(clash->message(), QStringLiteral("目标日期有同名的不同附件，已停止保存"));
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("clash.png"))), QByteArray("theirs"));
}

TEST(AttachmentManager, PendingAttachmentsStopAtTheFirstUnsafeOrMissingName)
{
    TempRoot root;
    const AttachmentManager manager{DiskPaths(root.path())};
    const QDate day3(2024, 3, 7);
    root.write(dayRelative(day1, QStringLiteral("a.png")), QByteArray("a"));
    root.write(dayRelative(day3, QStringLiteral("b.png")), QByteArray("b"));
    root.write(QStringLiteral("escape.png"), QByteArray("outside"));

    const struct {
        QStringList names;
        // Names that came before the failing one and are already in the destination. There is no
        // rollback: a.png stays copied although x/b.png then stops the call.
        QStringList copied;
    } cases[] = {
        {{QStringLiteral("a.png"), QStringLiteral("x/b.png")}, {QStringLiteral("a.png")}},
        {{QStringLiteral("../escape.png")}, {}},
        {{QStringLiteral("..")}, {}},
        {{QStringLiteral("")}, {}},
        {{QStringLiteral("missing.png"), QStringLiteral("a.png")}, {}},
    };
    for (const auto &c : cases) {
        // Clears the destination day, or the a.png copied by the first case would still be there
        // in the later ones.
        FileKit::removeRecursively(root.filePath(QStringLiteral("2024-03-06")));
        const std::optional<ImportError> error = caught<ImportError>(
            [&] { manager.preparePendingAttachments(c.names, {}, day1, day2); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), ImportError::Kind::fileNotFound) << c.names.join(u',').toStdString();
        for (const QString &name : c.copied)
            EXPECT_TRUE(root.exists(dayRelative(day2, name))) << name.toStdString();
        EXPECT_FALSE(root.exists(QStringLiteral("2024-03-06/escape.png")));
    }
    // A per-name source day wins over the fallback.
    manager.preparePendingAttachments({QStringLiteral("b.png")}, {{QStringLiteral("b.png"), day3}}, day1, day2);
    // b.png exists only under day3, so its arrival in day2 shows that its own entry was used and
    // not the fallback day1.
    EXPECT_EQ(root.read(dayRelative(day2, QStringLiteral("b.png"))), QByteArray("b"));
}

TEST(AttachmentManager, AFrozenRootChangesNothing)
{
    TempRoot outside;
    outside.write(QStringLiteral("p.png"), QByteArray("p"));
    TempRoot root;
    root.write(dayRelative(day1, QStringLiteral("a.png")), QByteArray("a"));
    const AttachmentManager manager{DiskPaths(root.path())};
    // The coordinator is looked up by root path, so freezing it here also binds the manager
    // created before.
    DataWriteCoordinator::shared(root.path()).freeze();
    const auto before = snapshot(root);
    using WriteError = DataWriteCoordinator::WriteError;
    EXPECT_THROW(manager.importFile(outside.filePath(QStringLiteral("p.png")), day1), WriteError);
    EXPECT_THROW(manager.deleteFile(QStringLiteral("a.png"), day1), WriteError);
    EXPECT_THROW(manager.preparePendingAttachments({QStringLiteral("a.png")}, {}, day1, day2), WriteError);
    // The removal reports through a future, and waiting on it is what rethrows an error from the
    // work; without the wait a failure could pass unseen.
    EXPECT_THROW(manager.trashUnlistedFiles({QStringLiteral("a.png")}, day1).waitForFinished(), WriteError);
    EXPECT_EQ(snapshot(root), before);
}

// The files of one day after a memo was saved without some of them.
struct UnlistedCase {
    const char *what;
    QStringList memoFiles;     // the day's memo files ("001.md" …) besides the saved one
    QStringList removed;       // what the caller asks to trash
    QStringList staying;       // day files that must stay
    QStringList trashed;       // day files that must be in the attachment trash
};

TEST(AttachmentManager, TrashesOnlyTheRemovedFilesNoMemoOfTheDayListsAnyMore)
{
    // B.png asked for twice ends in the trash once, the second request finding nothing left. With
    // one unreadable memo nobody can tell what it lists, so nothing is removed at all.
    const QList<UnlistedCase> cases = {
        {"unlisted, twice", {}, {"B.png", "B.png"}, {"A.png"}, {"B.png"}},
        {"another memo lists it", {"shares-A"}, {"A.png", "B.png"}, {"A.png"}, {"B.png"}},
        {"unknown listing keeps all", {"broken"}, {"A.png", "B.png"}, {"A.png", "B.png"}, {}},
        {"unsafe and missing names", {}, {"../outside.png", "..", "gone.png"}, {"A.png", "B.png"}, {}},
    };
    for (const UnlistedCase &c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root;
        root.write(QStringLiteral("outside.png"), QByteArray("o"));
        root.write(dayRelative(day1, QStringLiteral("A.png")), QByteArray("a"));
        root.write(dayRelative(day1, QStringLiteral("B.png")), QByteArray("b"));
        // The saved memo lists only C.png, so it protects neither A.png nor B.png; what keeps them
        // has to come from the other memos.
        put(root, day1, memo(1, QStringLiteral("saved without them"), {QStringLiteral("C.png")}));
        // Anything but "broken" writes a second, readable memo that lists A.png.
        for (const QString &kind : c.memoFiles) {
            if (kind == QLatin1String("broken"))
                root.write(dayRelative(day1, QStringLiteral("002.md")), QByteArray("---\ntime: [unclosed\n---\n"));
            else
                put(root, day1, memo(2, QStringLiteral("other"), {QStringLiteral("A.png")}));
        }
        const AttachmentManager manager{DiskPaths(root.path())};

        EXPECT_NO_THROW(manager.trashUnlistedFiles(c.removed, day1).waitForFinished());

        EXPECT_TRUE(root.exists(QStringLiteral("outside.png")));
        for (const QString &name : c.staying)
            EXPECT_TRUE(root.exists(dayRelative(day1, name))) << name.toStdString();
        // Only the last part of each path is kept, because the folder above it is named after the
        // current time, which this test does not fix.
        QStringList inTrash;
        for (const QString &file : root.files()) {
            if (file.startsWith(QLatin1String(".trash/_attachments/")))
                inTrash << file.section(QLatin1Char('/'), -1);
        }
        EXPECT_EQ(inTrash, c.trashed);
    }
}

TEST(AttachmentManager, AFailedMoveFailsTheFutureAndKeepsTheFile)
{
    TempRoot root;
    root.write(dayRelative(day1, QStringLiteral("A.png")), QByteArray("a"));
    // A plain file in this place keeps the trash folder from being created, which makes the move
    // fail without relying on permissions.
    root.write(QStringLiteral(".trash/_attachments"), QByteArray("a file where the folder belongs"));
    const AttachmentManager manager{DiskPaths(root.path())};

    QFuture<void> removal = manager.trashUnlistedFiles({QStringLiteral("A.png")}, day1);
    try {
        removal.waitForFinished();
        // Reached only if the wait did not throw, so a removal that wrongly succeeds is reported
        // here.
        ADD_FAILURE() << "expected the removal to fail";
    } catch (const ZaveloError &error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
    // The file must still be in its day with its bytes: a failed move may not cost the attachment.
    EXPECT_EQ(root.read(dayRelative(day1, QStringLiteral("A.png"))), QByteArray("a"));
}

} // namespace
