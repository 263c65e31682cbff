/*
 * Exercises DraftStore against a temporary root: saving, loading and clearing drafts, naming their
 * files, checking recording paths, reporting attachments in use and sweeping the recordings
 * folder. Changes to drafts pass through a draft write queue separate from the root's data write
 * queue, and a queued change already counts for loads. Several tests block one of the two queues
 * on purpose and release it later, so the order of their steps matters. The reference and sweep
 * tests share one rule: when a draft can't be read, nothing may be judged unused.
 */
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/PendingDraftWrites.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Core/Storage/Drafts/SendsOnTheirWay.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/ScratchClaim.h"
#include "support/LogCapture.h"
#include "support/QtTestPrinters.h"
#include "support/QueueHold.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {
const QDateTime noon(QDate(2025, 3, 9), QTime(12, 0, 0), Qt::UTC);
const QDate day(2025, 3, 9);

// The times are constant, so two drafts built from the same text compare equal and a test can
// rebuild its expected value instead of keeping it.
DraftStore::QuickInputDraft quickDraft(const QString &text)
{
    DraftStore::QuickInputDraft draft;
    draft.text = text;
    draft.selectedDate = day.startOfDay();
    draft.updatedAt = noon;
    return draft;
}

// Carries no memo id and no baseline, so tests can see what the store adds by itself and what it
// makes of a draft that names no memo.
DraftStore::FocusMemoDraft focusDraft(const QString &body)
{
    DraftStore::FocusMemoDraft draft;
    draft.bodyText = body;
    draft.updatedAt = noon;
    return draft;
}

// The members are built in the order they are declared: the store needs the paths, and the paths
// need the root. GoogleTest makes a new fixture for each test, so drafts never carry over from one
// test to another.
class DraftStoreTest : public ::testing::Test {
protected:
    const TempRoot root;
    const DiskPaths paths{root.path()};
    const DraftStore store{paths};

    // Hidden files are listed too, so a leftover whose name starts with a dot would show up in the
    // exact comparisons. The recordings folder doesn't, because only files are asked for.
    QStringList draftFiles() const { return QDir(store.draftsDir()).entryList(QDir::Files | QDir::Hidden); }

    // Puts a memo file on disk under the shared day, with or without an id. The id stored there is
    // what a focus draft can be named by when the caller gives none.
    Memo writeMemo(int seqNumber, std::optional<QString> memoId)
    {
        Memo memo;
        memo.memoId = std::move(memoId);
        memo.seqNumber = seqNumber;
        memo.time = QStringLiteral("09:00");
        memo.body = QStringLiteral("body");
        MemoStore(paths).write(memo, day);
        return memo;
    }
};
} // namespace

TEST_F(DraftStoreTest, QuickInputDraftIsWrittenOnlyWithContent)
{
    store.saveQuickInputDraft(quickDraft(QStringLiteral("写了一半")));
    // Comparing the whole list also proves that the save left no second file behind.
    ASSERT_EQ(draftFiles(), QStringList{QStringLiteral("quick-input.json")});
    EXPECT_EQ(store.loadQuickInputDraft(), quickDraft(QStringLiteral("写了一半")));
    // Pretty-printed with sorted members.
    const QByteArray file = root.read(QStringLiteral(".drafts/quick-input.json"));
    // The order of two members stands for the sorting, and more than five line breaks rule out the
    // compact form, which has none.
    EXPECT_LT(file.indexOf("\"pendingAttachments\""), file.indexOf("\"selectedDate\""));
    EXPECT_GT(file.count('\n'), 5);

    // A draft of nothing but blanks doesn't replace the old one with an empty file; saving it
    // removes the file.
    store.saveQuickInputDraft(quickDraft(QStringLiteral(" \n ")));
    EXPECT_TRUE(draftFiles().isEmpty());
    EXPECT_FALSE(store.loadQuickInputDraft().has_value());

    // The capture starts only now, so it covers just the clearing of a draft that is already gone,
    // which must not be logged as a failure.
    const LogCapture log;
    store.clearQuickInputDraft();
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(DraftStoreTest, AnUnreadableQuickDraftLoadsAsNothingAndStaysUntilTheNextSave)
{
    // The JSON is well formed but lacks selectedDate, which a quick-input draft can't be read
    // without.
    root.write(
        QStringLiteral(".drafts/quick-input.json"),
        QByteArray(
            R"({"text":"x","pendingAttachments":[],"pendingAudioTranscripts":{},"updatedAt":"2025-03-09T12:00:00Z"})"));
    // Loading reports no draft instead of throwing, and leaves the file in place, so its content
    // is not lost merely by being looked at.
    EXPECT_FALSE(store.loadQuickInputDraft().has_value());
    EXPECT_TRUE(root.exists(QStringLiteral(".drafts/quick-input.json")));
    store.saveQuickInputDraft(quickDraft(QStringLiteral("new")));
    EXPECT_EQ(store.loadQuickInputDraft()->text, QStringLiteral("new"));
}

TEST_F(DraftStoreTest, FocusDraftsAreNamedByIdentityOrByPlace)
{
    // The memo has to be on disk before the draft is saved: the draft names no id, and the store
    // finds m1 through the day and number.
    const Memo withId = writeMemo(3, QStringLiteral("m1"));
    store.saveFocusDraft(focusDraft(QStringLiteral("edit")), day, 3);
    // The id is written as the hexadecimal of its bytes: m is 6d and 1 is 31, giving 6d31.
    EXPECT_EQ(draftFiles(), QStringList{QStringLiteral("focus-id-6d31.json")});
    // No id is passed in, yet the loaded draft has one, so the save must have filled it in from
    // the memo.
    EXPECT_EQ(store.loadFocusDraft(day, 3, std::nullopt)->memoId, withId.memoId);

    writeMemo(7, std::nullopt);
    // This memo has no id, so the day and the number name the file. The number is padded to three
    // digits, 7 becoming 007, while a longer one such as 1000 is kept whole.
    store.saveFocusDraft(focusDraft(QStringLiteral("edit")), day, 7);
    EXPECT_TRUE(draftFiles().contains(QStringLiteral("focus-2025-03-09-007.json")));
    EXPECT_EQ(store.loadFocusDraft(day, 7, std::nullopt)->bodyText, QStringLiteral("edit"));

    // No memo file at all: the day and number name it too.
    EXPECT_EQ(DraftStore::focusDraftFileName(day, 1000, std::nullopt), QStringLiteral("focus-2025-03-09-1000.json"));
    // When an id is given it decides the name alone; the day and the number don't appear in it.
    EXPECT_EQ(DraftStore::focusDraftFileName(day, 1, QStringLiteral("memo_0f")),
              QStringLiteral("focus-id-6d656d6f5f3066.json"));

    // A draft that holds nothing removes the file.
    store.saveFocusDraft(focusDraft(QStringLiteral("\n")), day, 3);
    // Only memo 3's file is gone; the draft of memo 7 is untouched by its neighbour's removal.
    EXPECT_EQ(draftFiles(), QStringList{QStringLiteral("focus-2025-03-09-007.json")});
    store.clearFocusDraft(day, 7, std::nullopt);
    EXPECT_TRUE(draftFiles().isEmpty());
}

TEST_F(DraftStoreTest, LoadingChecksTheIdentityAndFollowsAMove)
{
    DraftStore::FocusMemoDraft draft = focusDraft(QStringLiteral("edit"));
    Memo base = writeMemo(3, QStringLiteral("m1"));
    // Id and baseline are both set, so the load below has an identity to check and a baseline to
    // bring up to date.
    draft.memoId = base.memoId;
    draft.baseMemo = base;
    store.saveFocusDraft(draft, day, 3);

    // The memo is found under number 9 now: the baseline follows it.
    const std::optional<DraftStore::FocusMemoDraft> moved =
        store.loadFocusDraft(QDate(2025, 4, 1), 9, QStringLiteral("m1"));
    ASSERT_TRUE(moved.has_value());
    // The draft was saved for number 3 in March and asked for as number 9 in April. It is still
    // found because the id alone names its file, and the baseline takes the new number.
    EXPECT_EQ(moved->baseMemo->seqNumber, 9);

    // The file of identity m1 holding another memo's draft is not this memo's draft.
    root.write(QStringLiteral(".drafts/focus-id-6d32.json"), root.read(QStringLiteral(".drafts/focus-id-6d31.json")));
    // The id inside the draft is compared with the one asked for, so a matching file name isn't
    // enough to hand it out.
    EXPECT_FALSE(store.loadFocusDraft(day, 3, QStringLiteral("m2")).has_value());
}

TEST_F(DraftStoreTest, FrozenWritesKeepTheEarlierDraftAndSayWhy)
{
    // Saved before the freeze, so there is an earlier draft that the refused save could damage.
    store.saveQuickInputDraft(quickDraft(QStringLiteral("before")));
    DataWriteCoordinator::shared(paths.rootPath()).freeze();

    const LogCapture log;
    // A refused save doesn't throw; the caller learns of it only through the log, where exactly
    // one critical line is expected.
    store.saveQuickInputDraft(quickDraft(QStringLiteral("after")));
    EXPECT_EQ(store.loadQuickInputDraft()->text, QStringLiteral("before"));
    ASSERT_EQ(log.lines(QtCriticalMsg).size(), 1);
    EXPECT_TRUE(log.lines(QtCriticalMsg).first().contains(QStringLiteral("DraftStore save failed: ")));

    try {
        // Unlike a save, this call passes the error on, since its caller needs a folder and can't
        // go on without one. FAIL() catches the case where it returns normally.
        store.ensureRecordingsDir();
        FAIL() << "expected the maintenance error";
    } catch (const DataWriteCoordinator::WriteError &error) {
        EXPECT_EQ(error, DataWriteCoordinator::WriteError::maintenance());
    }
    // Clearing is a write too, so the freeze holds it back and the file stays.
    store.clearQuickInputDraft();
    EXPECT_TRUE(root.exists(QStringLiteral(".drafts/quick-input.json")));
}

TEST_F(DraftStoreTest, SavesNeverWaitForTheWriteQueueAndKeepTheirOrder)
{
    // Another writer (a backup's snapshot, an import) holds the root's write queue.
    std::promise<void> entered;
    // The first promise tells the test that the writer is inside its job, the second lets the
    // writer leave it.
    std::promise<void> release;
    std::thread writer([&] {
        DataWriteCoordinator::shared(paths.rootPath()).write([&] {
            entered.set_value();
            release.get_future().wait();
        });
    });
    // Without this wait the calls below could run before the other writer holds the queue, and the
    // test would prove nothing.
    entered.get_future().wait();

    // Each of these returns only once its file is written: none may wait for that writer.
    QList<QFuture<bool>> saves;
    for (int i = 1; i <= 5; ++i)
        saves.append(store.saveQuickInputDraftInBackground(quickDraft(QStringLiteral("version %1").arg(i))));
    // This save blocks until its own turn is done, so the five queued before it have to be
    // finished by the time it returns. No separate waiting is needed.
    store.saveQuickInputDraft(quickDraft(QStringLiteral("at once"))); // after the five above
    EXPECT_TRUE(saves.last().isFinished());
    // The text would be one of the numbered versions if a background save had landed after the
    // direct one.
    EXPECT_EQ(store.loadQuickInputDraft()->text, QStringLiteral("at once"));
    store.saveFocusDraft(focusDraft(QStringLiteral("focus")), day, 1);
    EXPECT_EQ(store.loadFocusDraft(day, 1, std::nullopt)->bodyText, QStringLiteral("focus"));
    EXPECT_TRUE(QDir(store.ensureRecordingsDir()).exists());
    store.saveQuickInputDraftInBackground(quickDraft(QStringLiteral("later")));
    // Were the clearing to overtake the queued save, the draft with the text later would come back
    // after it, and the check below would find the file.
    store.clearQuickInputDraft(); // after the save queued before it
    EXPECT_FALSE(root.exists(QStringLiteral(".drafts/quick-input.json")));
    store.clearFocusDraft(day, 1, std::nullopt);
    EXPECT_TRUE(draftFiles().isEmpty());

    // Everything above ran while the other writer was still inside its job. Use EXPECT and not
    // ASSERT up to this point: an early return would destroy a thread that hasn't been joined,
    // which ends the whole process.
    release.set_value();
    writer.join();
}

// A change queued behind a slow disk is the draft from the moment it is made: loads and the
// attachments still in use see it, and the disk gets the last of them, in order.
TEST_F(DraftStoreTest, AQueuedChangeIsTheDraftBeforeItReachesTheDisk)
{
    store.saveQuickInputDraft(quickDraft(QStringLiteral("on disk")));
    // The exact bytes are kept, so the test can tell that the file hasn't been touched while
    // changes pile up in the queue.
    const QByteArray onDisk = root.read(QStringLiteral(".drafts/quick-input.json"));
    // Occupies the draft write queue itself, not the root's data queue as in the test before, so
    // changes are accepted but can't reach the disk until the hold is released.
    QueueHold hold([](std::function<void()> job) { DraftWriteQueue::shared().submit(std::move(job)); });

    DraftStore::QuickInputDraft queued = quickDraft(QStringLiteral("queued"));
    queued.pendingAttachments = {QStringLiteral("photo.jpg")};
    const QFuture<bool> save = store.saveQuickInputDraftInBackground(queued);
    // The file still holds the older text, so this draft can only come from the queued change.
    EXPECT_EQ(store.loadQuickInputDraft(), queued);
    // A photo named only by a queued draft has to count as used already, or it could be taken for
    // an orphan before the write happens.
    EXPECT_TRUE(store.pendingAttachmentReferences()->contains(QStringLiteral("photo.jpg")));
    store.clearQuickInputDraftInBackground();
    // A queued removal counts as well: the load finds nothing although the file is still there.
    EXPECT_FALSE(store.loadQuickInputDraft().has_value());
    store.saveQuickInputDraftInBackground(quickDraft(QStringLiteral("last")));
    EXPECT_EQ(root.read(QStringLiteral(".drafts/quick-input.json")), onDisk) << "nothing written while held";
    // The future follows the write on disk, not the acceptance of the change.
    EXPECT_FALSE(save.isFinished());

    ASSERT_TRUE(hold.release());
    // An empty job serves as a barrier: it gets its turn after the jobs queued earlier, so the
    // disk is up to date when this returns.
    DraftWriteQueue::shared().run(paths.rootPath(), [] {});
    EXPECT_TRUE(QFile(store.draftsDir() + QStringLiteral("/quick-input.json")).exists());
    // Asked through a second store on the same paths, so the answer doesn't hang on anything kept
    // in the first one.
    EXPECT_EQ(DraftStore(paths).loadQuickInputDraft()->text, QStringLiteral("last"));
    EXPECT_NE(root.read(QStringLiteral(".drafts/quick-input.json")), onDisk);
}

TEST_F(DraftStoreTest, RecordingPathsFromDraftsMustLieInTheRecordingsFolder)
{
    const QString recordings = store.ensureRecordingsDir();
    root.write(QStringLiteral(".drafts/recordings/take.m4a"), QByteArray("audio"));
    root.write(QStringLiteral("secret.txt"), QByteArray("not a recording"));
    // The link lies inside the recordings folder but leads to a file outside it, so checking the
    // path's text alone would not be enough.
    QFile::link(root.filePath(QStringLiteral("secret.txt")), recordings + QStringLiteral("/link.m4a"));
    struct Case {
        QString path;
        bool accepted;
    };
    // The question is where a path leads, not whether the file exists, so a recording not yet
    // written is accepted. Refused are paths that climb out with two dots, links that lead out,
    // relative paths and the folder itself.
    const Case cases[] = {
        {recordings + QStringLiteral("/take.m4a"), true},
        {recordings + QStringLiteral("/not-yet-written.m4a"), true},
        {recordings + QStringLiteral("/../../secret.txt"), false},
        {root.filePath(QStringLiteral("secret.txt")), false},
        {recordings + QStringLiteral("/link.m4a"), false},
        {recordings, false},
        {QStringLiteral("take.m4a"), false},
        {QStringLiteral("/etc/passwd"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store.isRecordingPath(c.path), c.accepted) << c.path.toStdString();

    // A draft names a recording by its file name alone, and only by a name the recorder gives.
    root.write(QStringLiteral(".drafts/recordings/voice_A.m4a"), QByteArray("audio"));
    // This link has a name the recorder could give, so it passes the check of the name and has to
    // be stopped by where it leads.
    QFile::link(root.filePath(QStringLiteral("secret.txt")), recordings + QStringLiteral("/voice_L.m4a"));
    struct Named {
        QString path;
        std::optional<QString> resolved;
    };
    // Only the last part of the path is used, and it is looked up in this root's folder, so a path
    // under /elsewhere resolves here. The whole name has to fit: an empty middle as in voice_.m4a,
    // an extra ending or a trailing line break is refused. take.m4a is refused as well, although
    // isRecordingPath accepts it by its place.
    const Named named[] = {
        {recordings + QStringLiteral("/voice_A.m4a"), recordings + QStringLiteral("/voice_A.m4a")},
        {QStringLiteral("/elsewhere/.drafts/recordings/voice_A.m4a"), recordings + QStringLiteral("/voice_A.m4a")},
        {QStringLiteral("voice_B.mkv"), recordings + QStringLiteral("/voice_B.mkv")},
        {recordings + QStringLiteral("/take.m4a"), std::nullopt},
        {recordings + QStringLiteral("/../../secret.txt"), std::nullopt},
        {recordings + QStringLiteral("/voice_A.m4a/.."), std::nullopt},
        {recordings + QStringLiteral("/voice_.m4a"), std::nullopt},
        {recordings + QStringLiteral("/voice_A.m4a.json"), std::nullopt},
        {recordings + QStringLiteral("/voice_A.m4a\n"), std::nullopt},
        {recordings + QStringLiteral("/voice_L.m4a"), std::nullopt},
        {recordings, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Named &c : named)
        EXPECT_EQ(store.resolvedRecordingPath(c.path), c.resolved) << c.path.toStdString();

    // A draft that names a file elsewhere loads without it.
    DraftStore::QuickInputDraft draft = quickDraft(QStringLiteral("x"));
    // The text keeps the draft worth saving, so the load succeeds and the missing path is the only
    // thing to observe.
    draft.activeRecordingPath = root.filePath(QStringLiteral("secret.txt"));
    store.saveQuickInputDraft(draft);
    EXPECT_FALSE(store.loadQuickInputDraft()->activeRecordingPath.has_value());
    draft.activeRecordingPath = recordings + QStringLiteral("/voice_A.m4a");
    store.saveQuickInputDraft(draft);
    EXPECT_EQ(store.loadQuickInputDraft()->activeRecordingPath, recordings + QStringLiteral("/voice_A.m4a"));
}

// A draft written under another path of the same root (the root moved or restored from a
// backup elsewhere, or reached through a link) names the recording of this root's
// recordings folder: both loads hand it out there, the copy it is taken back as stays in
// use, and the start-up sweep keeps it.
TEST_F(DraftStoreTest, ADraftWrittenUnderAnotherPathOfTheRootNamesItsRecordingHere)
{
    // A second temporary root gives the link a place outside the root it points to.
    const TempRoot place;
    const QString link = place.filePath(QStringLiteral("linked-root"));
    ASSERT_TRUE(QFile::link(root.path(), link));
    struct Case {
        const char *what;
        QString openedAt;     // the root's path now
        QString writtenUnder; // the root's path when the draft was written
        const char *recording;
    };
    // The rows vary the path the store is opened by and the path written into the draft
    // independently, the link taking each side once. Both extensions occur, mkv and m4a.
    const Case cases[] = {
        {"the same root", root.path(), root.path(), "voice_0F2C1A9E-3B7D-4E5F-8A6B-1C2D3E4F5A6B.mkv"},
        {"a moved root", root.path(), QStringLiteral("/home/someone-else/ZaveloData"),
         "voice_0F2C1A9E-3B7D-4E5F-8A6B-1C2D3E4F5A6B.mkv"},
        {"a restored backup of an earlier build", root.path(), QStringLiteral("/Users/me/ZaveloData"),
         "voice_5D7E9A1B-2C3D-4E5F-6A7B-8C9D0E1F2A3B.m4a"},
        {"a root reached through a link", link, root.path(), "voice_0F2C1A9E-3B7D-4E5F-8A6B-1C2D3E4F5A6B.mkv"},
        {"a draft written through the link", root.path(), link, "voice_0F2C1A9E-3B7D-4E5F-8A6B-1C2D3E4F5A6B.mkv"},
    };
    for (const Case &c : cases) {
        // Whichever path opens it, this store works on the same folder on disk, so the files can
        // be placed and checked through root.
        const DraftStore opened{DiskPaths(c.openedAt)};
        const QString name = QString::fromLatin1(c.recording);
        // Written again for each row, because the sweep at the end of the row before has removed
        // it.
        root.write(QStringLiteral(".drafts/recordings/") + name, QByteArray("audio"));
        const QString written = c.writtenUnder + QStringLiteral("/.drafts/recordings/") + name;
        // Built from the opened store's own folder: for a root opened through the link, the path
        // handed out is expected under the link too.
        const QString here = opened.recordingsDir() + QLatin1Char('/') + name;

        DraftStore::QuickInputDraft quick = quickDraft(QString());
        quick.activeRecordingPath = written;
        opened.saveQuickInputDraft(quick);
        ASSERT_TRUE(opened.loadQuickInputDraft()) << c.what << ": the recording is the draft's only content";
        EXPECT_EQ(opened.loadQuickInputDraft()->activeRecordingPath, here) << c.what;
        // What is reported is the name the recording will have as an attachment, not its path in
        // the recordings folder.
        EXPECT_TRUE(opened.pendingAttachmentReferences()->contains(AttachmentManager::recordingStoredName(here)))
            << c.what;
        // The sweep returns how many files it removed, so zero means it recognised the recording
        // in spite of the foreign path.
        EXPECT_EQ(opened.removeUnnamedRecordings(), 0) << c.what;
        EXPECT_TRUE(root.exists(QStringLiteral(".drafts/recordings/") + name)) << c.what;
        // The quick-input draft has to go before the focus draft is tested, or it would keep the
        // recording alive on its own.
        opened.clearQuickInputDraft();

        DraftStore::FocusMemoDraft focus = focusDraft(QString());
        // No memo file exists in this test, so the id is given to the draft and passed to the load
        // and the clearing, which then agree on one file name.
        focus.memoId = QStringLiteral("memo_1");
        focus.activeRecordingPath = written;
        opened.saveFocusDraft(focus, day, 1);
        ASSERT_TRUE(opened.loadFocusDraft(day, 1, focus.memoId)) << c.what;
        EXPECT_EQ(opened.loadFocusDraft(day, 1, focus.memoId)->activeRecordingPath, here) << c.what;
        EXPECT_EQ(opened.removeUnnamedRecordings(), 0) << c.what;
        EXPECT_TRUE(root.exists(QStringLiteral(".drafts/recordings/") + name)) << c.what;
        opened.clearFocusDraft(day, 1, focus.memoId);

        // The counterpart of the zeros above: with both drafts cleared the same file is removed,
        // so it was the drafts that had kept it.
        EXPECT_EQ(opened.removeUnnamedRecordings(), 1) << c.what << ": named by nothing now";
    }
}

// A recording whose copy is held leaves the drafts in each of its forms; a path a draft
// could name outside the recordings folder is never removed.
TEST_F(DraftStoreTest, ARemovedRecordingTakesItsCaptureAndItsM4AOnly)
{
    const QString recordings = store.ensureRecordingsDir();
    for (const char *name : {"voice_1.mkv", "voice_1.m4a", "voice_2.mkv"})
        root.write(QStringLiteral(".drafts/recordings/") + QLatin1String(name), QByteArray("audio"));
    // Has the same name as a real recording but lies in the root itself, so only its place sets it
    // apart.
    root.write(QStringLiteral("voice_1.m4a"), QByteArray("not a recording"));

    // Only the mkv is passed in, yet the m4a of the same name has to go with it, while voice_2.mkv
    // stays.
    store.removeRecordingInBackground(recordings + QStringLiteral("/voice_1.mkv"));
    store.removeRecordingInBackground(root.filePath(QStringLiteral("voice_1.m4a")));
    // Both removals are queued; an empty job run after them makes sure they have been dealt with
    // before the folder is listed.
    DraftWriteQueue::shared().run(paths.rootPath(), [] {});
    EXPECT_EQ(QDir(recordings).entryList(QDir::Files), QStringList{QStringLiteral("voice_2.mkv")});
    EXPECT_TRUE(root.exists(QStringLiteral("voice_1.m4a")));
}

TEST_F(DraftStoreTest, PendingReferencesComeFromEveryReadableDraft)
{
    // An empty set means that nothing is in use. That differs from no value at all, which means
    // the answer isn't known.
    EXPECT_EQ(store.pendingAttachmentReferences(), QSet<QString>());
    store.ensureRecordingsDir();
    root.write(QStringLiteral(".drafts/notes.txt"), QByteArray("{}"));
    // Neither name is that of a draft, so the files aren't read, and text that can't be parsed
    // doesn't spoil the answer.
    root.write(QStringLiteral(".drafts/other.json"), QByteArray("not json at all"));
    EXPECT_EQ(store.pendingAttachmentReferences(), QSet<QString>());

    DraftStore::QuickInputDraft quick = quickDraft(QString());
    quick.pendingAttachments = {QStringLiteral("a.png")};
    quick.pendingAudioTranscripts.insert(QStringLiteral("b.m4a"), {});
    // The snapshot's attachments count as in use because the text before the AI change may come
    // back with them. The keys of its transcripts are not counted, unlike those of the pending
    // transcripts.
    quick.attachmentsSnapshotBeforeAI = DraftStore::AttachmentsSnapshot(
        {QStringLiteral("c.png")}, {{QStringLiteral("not-counted.m4a"), AudioTranscript()}});
    store.saveQuickInputDraft(quick);

    DraftStore::FocusMemoDraft focus = focusDraft(QStringLiteral("x"));
    focus.attachments = {QStringLiteral("d.pdf")};
    // For a focus draft the attachment list alone counts. Neither the transcript keys nor the
    // files of the baseline memo are reported.
    focus.audioTranscripts.insert(QStringLiteral("not-counted-either.m4a"), {});
    Memo base;
    base.setAttachments({QStringLiteral("baseline-only.png")});
    focus.baseMemo = base;
    store.saveFocusDraft(focus, day, 4);

    EXPECT_EQ(store.pendingAttachmentReferences(), (QSet<QString>{QStringLiteral("a.png"), QStringLiteral("b.m4a"),
                                                                  QStringLiteral("c.png"), QStringLiteral("d.pdf")}));

    root.write(QStringLiteral(".drafts/focus-2025-03-09-005.json"), QByteArray(R"({"bodyText":"damaged"})"));
    // One damaged draft takes away the whole answer, although the other two still read. A partial
    // set would make files named only by the damaged draft look unused.
    EXPECT_FALSE(store.pendingAttachmentReferences().has_value());
}

// The draft's merged fields keep one pre-AI snapshot; each send it names, held or on its way,
// keeps its own, and the files of each are in use.
TEST_F(DraftStoreTest, EverySendADraftNamesKeepsItsFilesInUse)
{
    DraftStore::QuickInputDraft quick = quickDraft(QStringLiteral("合并的"));
    quick.attachmentsSnapshotBeforeAI = DraftStore::AttachmentsSnapshot({QStringLiteral("merged.png")}, {});
    DraftStore::SendsOnTheirWay::Send send;
    send.memoId = QStringLiteral("memo_1");
    send.day = day;
    send.taken.text = QStringLiteral("寄出的");
    send.taken.originalTextBeforeAI = QStringLiteral("原文");
    send.taken.attachmentsSnapshotBeforeAI = DraftStore::AttachmentsSnapshot({QStringLiteral("own.png")}, {});
    // The composer is left empty, so own.png can be reported only through the send.
    quick.sendsOnTheirWay = DraftStore::SendsOnTheirWay{{send}, {}};
    store.saveQuickInputDraft(quick);
    // Two snapshots, two files: neither the merged one nor the send's own may hide the other.
    EXPECT_EQ(store.pendingAttachmentReferences(),
              (QSet<QString>{QStringLiteral("merged.png"), QStringLiteral("own.png")}));
}

// At start the recordings folder keeps what a draft names, in either form of the recording,
// a queued draft change included, and what work of this process holds; everything else a
// process left there goes, and nothing at all while a draft cannot be read.
TEST_F(DraftStoreTest, TheStartUpSweepLeavesOnlyRecordingsThatADraftNamesOrWorkHolds)
{
    const QString recordings = store.ensureRecordingsDir();
    // Stands for a file still being written under a temporary name. No draft names it and nothing
    // claims it, but the sweep has to leave it alone.
    const QString temporary = FileKit::newTemporaryName();
    for (const QString &name : {QStringLiteral("voice_quick.mkv"), QStringLiteral("voice_quick.m4a"),
                                QStringLiteral("voice_focus.m4a"), QStringLiteral("voice_queued.mkv"),
                                QStringLiteral("voice_left.mkv"), QStringLiteral("voice_left.m4a"),
                                QStringLiteral("voice_busy.mkv"), temporary})
        root.write(QStringLiteral(".drafts/recordings/") + name, QByteArray("audio"));
    // An empty recording that nothing names is treated like any other leftover.
    root.write(QStringLiteral(".drafts/recordings/voice_cut.mkv"), QByteArray());

    DraftStore::QuickInputDraft quick = quickDraft(QStringLiteral("x"));
    // Names only the mkv, but both forms of voice_quick are expected to survive.
    quick.activeRecordingPath = recordings + QStringLiteral("/voice_quick.mkv");
    store.saveQuickInputDraft(quick);
    DraftStore::FocusMemoDraft focus = focusDraft(QStringLiteral("x"));
    focus.activeRecordingPath = recordings + QStringLiteral("/voice_focus.m4a");
    store.saveFocusDraft(focus, day, 1);
    // A draft saved a moment ago, its write still queued.
    DraftStore::FocusMemoDraft queued = focusDraft(QStringLiteral("y"));
    queued.activeRecordingPath = recordings + QStringLiteral("/voice_queued.mkv");
    const QString queuedPath = store.draftsDir() + QStringLiteral("/focus-2025-03-09-002.json");
    // Registers the content as a pending change without writing a file, so the sweep can learn of
    // voice_queued.mkv only from the pending writes. The returned number identifies the change
    // when it is settled below.
    const quint64 change = PendingDraftWrites::shared().expect(queuedPath, QJsonDocument(queued.toJson()).toJson());
    // Claims the name for as long as the object lives, which is to the end of the test, so the
    // sweep runs while the recording is held.
    const ScratchClaim busy(QStringLiteral("voice_busy.mkv"));

    // Nine files went in. The three that go are both forms of voice_left and the empty
    // voice_cut.mkv, which leaves the six listed below.
    EXPECT_EQ(store.removeUnnamedRecordings(), 3);
    // Settled only after the sweep; earlier, nothing would have named the queued recording any
    // more.
    PendingDraftWrites::shared().ran(queuedPath, change);
    QStringList left = QDir(recordings).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{temporary, QStringLiteral("voice_busy.mkv"), QStringLiteral("voice_focus.m4a"),
                                 QStringLiteral("voice_queued.mkv"), QStringLiteral("voice_quick.m4a"),
                                 QStringLiteral("voice_quick.mkv")}));

    // Breaks one draft after the successful sweep, so the same store now meets a draft it can't
    // read.
    root.write(QStringLiteral(".drafts/focus-2025-03-09-005.json"), QByteArray(R"({"bodyText":"damaged"})"));
    root.write(QStringLiteral(".drafts/recordings/voice_unnamed.mkv"), QByteArray("audio"));
    EXPECT_EQ(store.removeUnnamedRecordings(), 0) << "a draft that does not read may name it";
    EXPECT_TRUE(root.exists(QStringLiteral(".drafts/recordings/voice_unnamed.mkv")));
}

// The sweep keeps the file a readable draft names by any name, not only one the recorder
// gives, in both its forms, whatever folder the draft's path gives; loads may still refuse
// such a name, but the file is the user's recording all the same.
TEST_F(DraftStoreTest, TheStartUpSweepKeepsAFileADraftNamesByAnyName)
{
    const QString recordings = store.ensureRecordingsDir();
    struct Case {
        const char *named;     // the name the draft's path ends in
        const char *otherForm; // the same recording with its other extension
    };
    // Names with spaces, capitals, non-Latin letters, an inner dot or a leading dash. Each row
    // gives both extensions, since naming one form has to keep the other.
    const Case cases[] = {
        {"voice_0F2C1A9E-3B7D-4E5F-8A6B-1C2D3E4F5A6B.mkv", "voice_0F2C1A9E-3B7D-4E5F-8A6B-1C2D3E4F5A6B.m4a"},
        {"rec 1.mkv", "rec 1.m4a"},
        {"Voice_lower.mkv", "Voice_lower.m4a"},
        {"VOICE_UPPER.m4a", "VOICE_UPPER.mkv"},
        {"录音 三月.m4a", "录音 三月.mkv"},
        {"take.final.mkv", "take.final.m4a"},
        {"-starts-with-a-dash.mkv", "-starts-with-a-dash.m4a"},
    };
    // The folder the draft's path gives: this root's, another path of the root, one relative
    // to the root, none at all.
    const QString folders[] = {recordings + QLatin1Char('/'),
                               QStringLiteral("/home/someone-else/ZaveloData/.drafts/recordings/"),
                               QStringLiteral(".drafts/recordings/"), QString()};
    for (const Case &c : cases) {
        for (const QString &folder : folders) {
            // Every name is tried with each of the four folders and both kinds of draft, 7 times 4
            // times 2, or 56 rounds.
            for (const bool focus : {false, true}) {
                const QString named = QString::fromUtf8(c.named);
                const QString otherForm = QString::fromUtf8(c.otherForm);
                SCOPED_TRACE(
                    QStringLiteral("%1 in \"%2\", %3").arg(named, folder, focus ? "focus" : "quick").toStdString());
                // One the recorder left that nothing names, and one of the user's it never made.
                const QString leftBehind = QStringLiteral("voice_0000DEAD.mkv");
                // Named by no draft and not a recorder's name either, so it has to outlive both
                // sweeps, whereas voice_0000DEAD.mkv goes in the first.
                const QString usersOwn = QStringLiteral("left behind.mkv");
                for (const QString &name : {named, otherForm, leftBehind, usersOwn})
                    root.write(QStringLiteral(".drafts/recordings/") + name, QByteArray("audio"));
                if (focus) {
                    DraftStore::FocusMemoDraft draft = focusDraft(QStringLiteral("x"));
                    // With the empty folder this is a bare file name, which still has to be
                    // matched to the file in the recordings folder.
                    draft.activeRecordingPath = folder + named;
                    store.saveFocusDraft(draft, day, 1);
                } else {
                    DraftStore::QuickInputDraft draft = quickDraft(QStringLiteral("x"));
                    draft.activeRecordingPath = folder + named;
                    store.saveQuickInputDraft(draft);
                }

                // The one file removed is voice_0000DEAD.mkv; the list below confirms that it was
                // this one and not one of the user's.
                EXPECT_EQ(store.removeUnnamedRecordings(), 1);
                QStringList left = QDir(recordings).entryList(QDir::Files);
                left.sort();
                QStringList expected{named, otherForm, usersOwn};
                expected.sort();
                EXPECT_EQ(left, expected);

                store.clearQuickInputDraft();
                // Both drafts are cleared whichever was saved, which spares the loop a second
                // branch.
                store.clearFocusDraft(day, 1, std::nullopt);
                // Named by nothing now: the recorder's files go, any other stays.
                const int recorders =
                    int(RecordingFileKit::isRecordingName(named)) + int(RecordingFileKit::isRecordingName(otherForm));
                // The expected count asks isRecordingName about each form, so it can be zero, one
                // or two, and the sweep has to agree with that rule once no draft protects the
                // files.
                EXPECT_EQ(store.removeUnnamedRecordings(), recorders) << "named by nothing now";
                // Removes what the sweep rightly left, so the next round compares against a folder
                // that holds only its own files.
                for (const QString &name : QDir(recordings).entryList(QDir::Files))
                    QFile::remove(recordings + QLatin1Char('/') + name);
            }
        }
    }
}
