/*
 * Builds a small data root in a temporary folder and checks which attachment files the finder
 * reports as used by no memo and no draft. The fixture's helpers write plain files directly, and
 * memos and drafts through their stores, so the finder reads what those stores put on disk. A
 * scan's reports are cut down to day, name and kind before they are compared. Several tests keep a
 * report from an earlier scan, change the disk or the drafts, and ask the finder whether that
 * report still holds.
 */
#include "Core/Storage/Backup/OrphanAttachmentFinder.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/MemoStore.h"
#include "BackupFixtures.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Kind = OrphanAttachmentFinder::Kind;

// The part of a report that stays the same whichever temporary folder a run gets. Path, size and
// times are left out here and checked once on their own in the first test.
struct Found {
    QString dateKey;
    QString filename;
    Kind kind;
    bool operator==(const Found &other) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Found;
// elsewhere a failed comparison would print raw bytes.
void PrintTo(const Found &found, std::ostream *out)
{
    *out << found.dateKey.toStdString() << '/' << found.filename.toStdString() << ':'
         << OrphanAttachmentFinder::rawValue(found.kind).toStdString();
}

// Keeps the order of the reports, so comparing the result with a list literal checks the sorting
// too.
QList<Found> found(const QList<OrphanAttachmentFinder::OrphanReport> &reports)
{
    QList<Found> result;
    for (const auto &report : reports)
        result.append({report.dateKey, report.filename, report.kind});
    return result;
}

class OrphanAttachmentFinderTest : public ::testing::Test {
protected:
    OrphanAttachmentFinderTest() : paths(temp.filePath("ZaveloData")), finder(paths) {}

    // Paths are relative to the data root, not to the temporary folder. The default content is one
    // byte long.
    void write(const QString &relative, const QByteArray &content = "x")
    {
        temp.write("ZaveloData/" + relative, content);
    }
    // Each call makes a new memo id, so a test finds the file again by day and sequence number,
    // through memoPath.
    void writeMemo(const QDate &day, int seqNumber, const QStringList &attachments, const QString &body = {})
    {
        Memo memo;
        memo.memoId = Memo::makeMemoId();
        memo.seqNumber = seqNumber;
        memo.time = "09:30";
        memo.body = body;
        memo.setAttachments(attachments);
        MemoStore(paths).write(memo, day);
    }
    // The selected date is now, while the files the tests hold lie under days of March 2024: a
    // name in the quick input protects a file whatever its day.
    void holdInQuickInput(const QStringList &names)
    {
        DraftStore::QuickInputDraft draft;
        draft.text = "unsent";
        draft.pendingAttachments = names;
        draft.selectedDate = QDateTime::currentDateTime();
        draft.updatedAt = QDateTime::currentDateTime();
        DraftStore(paths).saveQuickInputDraft(draft);
    }
    // Day and sequence number say which memo is being edited. They need not match the day of the
    // held file: one test holds a file of March 5 from a draft for March 6.
    void holdInFocusDraft(const QDate &day, int seqNumber, const QStringList &names)
    {
        DraftStore::FocusMemoDraft draft;
        draft.memoId = Memo::makeMemoId();
        draft.bodyText = "editing";
        draft.attachments = names;
        draft.updatedAt = QDateTime::currentDateTime();
        DraftStore(paths).saveFocusDraft(draft, day, seqNumber);
    }

    const QDate march4{2024, 3, 4};
    const QDate march5{2024, 3, 5};
    const QDate march6{2024, 3, 6};
    // Members are initialised in the order of declaration, and each of these three is built from
    // the one before it, so the order must stay.
    TempRoot temp;
    DiskPaths paths;
    OrphanAttachmentFinder finder;
};

} // namespace

TEST_F(OrphanAttachmentFinderTest, ReportsExactlyWhatNoMemoAndNoDraftUsesSortedByDayAndName)
{
    writeMemo(march5, 1, {"a.m4a", "pic.png"}, "![](body-only.png) and [[VOICE.M4A]]");
    // Of these, the two the memo lists, the two held by drafts, day.yaml and the hidden file must
    // stay unreported. Being mentioned in the memo's body protects nothing: body-only.png and
    // VOICE.M4A are expected below.
    for (const QString name : {"a.m4a", "pic.png", "body-only.png", "VOICE.M4A", "clip.aif", "notes.MD", "day.yaml",
                               ".hidden.m4a", "quick.m4a", "focus.jpg", "zz.heic"})
        write("2024-03-05/" + name);
    // A folder, not a file. It is still expected in the result, its kind taken from its name.
    QDir().mkpath(paths.dayDir(march5) + "/scans.tiff");
    holdInQuickInput({"quick.m4a"});
    holdInFocusDraft(march5, 1, {"focus.jpg"});
    // The only memo that lists lost.mp3 cannot be parsed.
    write("2024-03-06/002.md", "---\nattachments:\n- lost.mp3\n");
    write("2024-03-06/lost.mp3");
    write("2024-03-04/early.wav");
    // None of these three folders is a day. The last has the shape of a date, but there is no
    // month 13.
    write("not-a-day/x.m4a");
    write("_config/x.m4a");
    write("2024-13-01/x.m4a");

    // Names sort by character code, capitals first, hence VOICE.M4A before body-only.png.
    EXPECT_EQ(found(finder.scan()), (QList<Found>{{"2024-03-04", "early.wav", Kind::audio},
                                                  {"2024-03-05", "VOICE.M4A", Kind::audio},
                                                  {"2024-03-05", "body-only.png", Kind::image},
                                                  {"2024-03-05", "clip.aif", Kind::other},
                                                  {"2024-03-05", "notes.MD", Kind::other},
                                                  {"2024-03-05", "scans.tiff", Kind::image},
                                                  {"2024-03-05", "zz.heic", Kind::image},
                                                  {"2024-03-06", "lost.mp3", Kind::audio}}));
    EXPECT_EQ(found(finder.scanAudioOrphans()), (QList<Found>{{"2024-03-04", "early.wav", Kind::audio},
                                                              {"2024-03-05", "VOICE.M4A", Kind::audio},
                                                              {"2024-03-06", "lost.mp3", Kind::audio}}));

    // Five bytes in place of the default one, so the size checked below must come from this file.
    // The time is set after the content, as a later write would replace it.
    write("2024-03-04/early.wav", "12345");
    const QDateTime recorded(QDate(2024, 3, 4), QTime(21, 15, 30));
    QFile file(paths.dayDir(march4) + "/early.wav");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(recorded, QFileDevice::FileModificationTime));
    file.close();
    const auto report = finder.scan(Kind::audio).first();
    EXPECT_EQ(report.date, march4);
    EXPECT_EQ(report.filePath, paths.dayDir(march4) + "/early.wav");
    EXPECT_EQ(report.fileSize, 5);
    EXPECT_EQ(report.modifiedDate, recorded);
}

TEST_F(OrphanAttachmentFinderTest, AnUnreadableDraftOrAMissingRootReportsNothing)
{
    // Nothing has been written yet, so this scan meets a root that is not there; the next one
    // meets a root without any day.
    EXPECT_TRUE(finder.scan().isEmpty());
    write("_config/tags.yaml");
    EXPECT_TRUE(finder.scan().isEmpty());

    write("2024-03-05/orphan.m4a");
    ASSERT_EQ(finder.scan().size(), 1);
    const auto report = finder.scan().first();
    // A draft that cannot be parsed might name any file, so one of them empties the whole scan and
    // makes the re-check answer no. Each is removed again so that the next is tried alone.
    for (const QString draft : {"quick-input.json", "focus-2024-03-05-001.json"}) {
        write(".drafts/" + draft, "{ not json");
        EXPECT_TRUE(finder.scan().isEmpty()) << draft.toStdString();
        EXPECT_FALSE(finder.isStillOrphan(report)) << draft.toStdString();
        QFile::remove(paths.rootPath() + "/.drafts/" + draft);
    }
    // The orphan is back once the drafts are gone, so it was they that held it back.
    EXPECT_EQ(finder.scan().size(), 1);
}

TEST_F(OrphanAttachmentFinderTest, TheReCheckFollowsTheDiskAndTheDraftsAsTheyAreNow)
{
    write("2024-03-05/voice.m4a");
    const auto reports = finder.scanAudioOrphans();
    ASSERT_EQ(reports.size(), 1);
    const auto report = reports.first();
    EXPECT_TRUE(finder.isStillOrphan(report));

    // Every undo must make the file an orphan again, because the next case starts from that state
    // and uses the same report.
    const struct {
        const char *what;
        std::function<void()> change;
        std::function<void()> undo;
    } cases[] = {
        {"file deleted", [&] { QFile::remove(report.filePath); }, [&] { write("2024-03-05/voice.m4a"); }},
        {"a memo lists it", [&] { writeMemo(march5, 3, {"voice.m4a"}); },
         [&] { QFile::remove(paths.memoPath(march5, 3)); }},
        {"the quick input holds it", [&] { holdInQuickInput({"voice.m4a"}); },
         [&] { DraftStore(paths).clearQuickInputDraft(); }},
        {"a focus draft holds it", [&] { holdInFocusDraft(march6, 2, {"voice.m4a"}); },
         [&] { QDir(paths.rootPath() + "/.drafts").removeRecursively(); }},
    };
    for (const auto &c : cases) {
        c.change();
        EXPECT_FALSE(finder.isStillOrphan(report)) << c.what;
        c.undo();
        EXPECT_TRUE(finder.isStillOrphan(report)) << c.what;
    }
}

// A draft still naming an unfinished recording (its capture) names the copy it is taken
// back as, the copy of the M4A made of it, before that copy is there and for as long as the
// draft names the recording.
TEST_F(OrphanAttachmentFinderTest, TheCopyOfADraftsUnfinishedRecordingIsNoOrphan)
{
    write(".drafts/recordings/voice_1.mkv", "audio");
    const QString recording = DraftStore(paths).recordingsDir() + "/voice_1.mkv";
    // The name is worked out from the path alone: no voice_1.m4a is ever written here.
    const QString copy = AttachmentManager::recordingStoredName(DraftStore(paths).recordingsDir() + "/voice_1.m4a");
    write("2024-03-05/" + copy, "audio");
    // With no draft yet, the copy counts as an orphan; this gives the report that both cases
    // re-check.
    ASSERT_EQ(finder.scanAudioOrphans().size(), 1);
    const auto report = finder.scanAudioOrphans().first();

    const struct {
        const char *what;
        std::function<void()> save;
    } cases[] = {
        {"quick input",
         [&] {
             DraftStore::QuickInputDraft draft;
             // No pending attachment is set, so the recording's path is all that ties the draft to
             // the copy.
             draft.activeRecordingPath = recording;
             draft.selectedDate = draft.updatedAt = QDateTime::currentDateTime();
             DraftStore(paths).saveQuickInputDraft(draft);
         }},
        {"focus draft",
         [&] {
             DraftStore::FocusMemoDraft draft;
             draft.memoId = Memo::makeMemoId();
             draft.activeRecordingPath = recording;
             draft.updatedAt = QDateTime::currentDateTime();
             DraftStore(paths).saveFocusDraft(draft, march5, 1);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.save();
        EXPECT_TRUE(finder.scan().isEmpty());
        EXPECT_FALSE(finder.isStillOrphan(report));
        // Only the draft files go, and the recording stays on disk. The copy is then an orphan
        // again, which shows that the draft protects it and not the recording.
        for (const QString &name : QDir(paths.rootPath() + "/.drafts").entryList({"*.json"}, QDir::Files))
            QFile::remove(paths.rootPath() + "/.drafts/" + name);
        EXPECT_TRUE(finder.isStillOrphan(report));
    }
}

// Only the day's own files are adopted: a link (to a recording outside the root or inside
// it) is not one, and a named pipe would hang whoever read it as audio.
TEST_F(OrphanAttachmentFinderTest, LinksPipesAndLinkedDaysAreNoOrphans)
{
    TempRoot outside;
    outside.write("theirs.m4a", QByteArray("not the journal's"));
    write("2024-03-05/own.m4a");
    write("2024-03-04/inner.m4a");
    ASSERT_TRUE(QFile::link(outside.filePath("theirs.m4a"), paths.dayDir(march5) + "/outside.m4a"));
    ASSERT_TRUE(QFile::link(paths.dayDir(march4) + "/inner.m4a", paths.dayDir(march5) + "/inner.m4a"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(paths.dayDir(march5) + "/pipe.m4a").constData(), 0600), 0);
    // Here the day folder itself is a link, so theirs.m4a must not turn up under March 6.
    ASSERT_TRUE(QFile::link(outside.path(), paths.dayDir(march6)));

    EXPECT_EQ(found(finder.scanAudioOrphans()),
              (QList<Found>{{"2024-03-04", "inner.m4a", Kind::audio}, {"2024-03-05", "own.m4a", Kind::audio}}));

    // The last report is own.m4a, since March 5 sorts after March 4.
    const auto own = finder.scanAudioOrphans().last();
    // QFile::link does not replace an existing file, so it has to go first. Path and name then
    // match the report again, and only the type of the entry differs.
    QFile::remove(own.filePath);
    ASSERT_TRUE(QFile::link(outside.filePath("theirs.m4a"), own.filePath));
    EXPECT_FALSE(finder.isStillOrphan(own)) << "replaced by a link since the scan";
}

TEST(OrphanAttachmentFinderKindTest, KindsComeFromTheLowerCasedExtension)
{
    // Near spellings differ: aiff is audio and tiff an image, while aif and tif fall under other,
    // as does an empty extension.
    const struct {
        QString extension;
        Kind kind;
    } cases[] = {
        {"m4a", Kind::audio}, {"MP3", Kind::audio}, {"wav", Kind::audio},   {"aac", Kind::audio},
        {"caf", Kind::audio}, {"aiff", Kind::audio}, {"aif", Kind::other},  {"jpg", Kind::image},
        {"JPEG", Kind::image}, {"png", Kind::image}, {"gif", Kind::image},  {"heic", Kind::image},
        {"webp", Kind::image}, {"tiff", Kind::image}, {"tif", Kind::other}, {"pdf", Kind::other},
        {"", Kind::other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrphanAttachmentFinder::kindFromFileExtension(c.extension), c.kind) << c.extension.toStdString();

    for (const Kind kind : {Kind::audio, Kind::image, Kind::other})
        EXPECT_EQ(OrphanAttachmentFinder::kindFromRawValue(OrphanAttachmentFinder::rawValue(kind)), kind);
    // Capitals matter here, unlike in the extensions above, where MP3 and JPEG are recognised.
    EXPECT_FALSE(OrphanAttachmentFinder::kindFromRawValue("Audio"));
}
