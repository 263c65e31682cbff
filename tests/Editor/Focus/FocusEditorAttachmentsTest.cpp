/*
 * Runs the focus editor's attachment handling against a real data root: files picked or pasted are
 * copied into today's folder, removed files leave it at the save, and copies are written out to a
 * place the user names. A copy takes its turn in the root's write queue and its result reaches the
 * editor through the event loop, so the tests hold that queue, wait on its pending count, or hold
 * back event processing to stop an import at a chosen point. Messages to the user are read from
 * focusError(), which carries success texts as well as failures.
 */
#include "Editor/Focus/FocusEditorFixture.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/ReadLimits.h"
#include "Editor/Sharing/SaveTarget.h"
#include "support/QueueHold.h"
#include "support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

// Adds to the focus editor fixture a place for the user's own files, views of what lies in the day
// and in the trash, and a way to block the write queue.
class FocusEditorFilesTest : public FocusEditorTest {
protected:
    // A directory apart from the data root, so a source file here is not counted by dayFiles() and
    // can be checked for still existing after a copy.
    QTemporaryDir outside;

    // Creates the file and returns its full path. The QFile goes out of scope on return, which
    // closes it and flushes the bytes before a test hands the path on.
    QString outsideFile(const QString &name, const QByteArray &bytes = "data") const
    {
        QFile file(outside.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // The files of today's folder and of the attachment trash, as paths in the root.
    QStringList dayFiles() const { return root.files().filter(StorageTestKit::dayRelative(today, QString())); }
    // The filter matches a part of the path, so files in subfolders of the trash are listed too.
    QStringList trashedFiles() const { return root.files().filter(u(".trash/_attachments/")); }

    // Holds the root's write queue, as a long write (a backup) does.
    std::unique_ptr<QueueHold> holdWrites()
    {
        // The write is started from the worker pool because write() comes back after its job has
        // had its turn; on the test's thread it would block until the hold ends. The root path is
        // captured by value, so the job does not reach into the fixture.
        return std::make_unique<QueueHold>([root = paths.rootPath()](std::function<void()> job) {
            Background::run([root, job] { DataWriteCoordinator::shared(root).write(job); });
        });
    }

    QStringList originalNamesOfAttachments() const
    {
        // Follows the order of attachments(), so comparing the result checks order as well as
        // content without the test knowing the names the files are stored under.
        QStringList names;
        for (const QString &stored : editor->attachments())
            names.append(editor->originalNames().value(stored));
        return names;
    }
};

TEST_F(FocusEditorFilesTest, PickedFilesArriveInPickOrderAndAVanishedOneIsLeftOutSilently)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    // The middle path is never created. It must neither stop the file after it nor leave a gap in
    // the list.
    editor->importAttachments({outsideFile(u("一.pdf")), outside.filePath(u("不见了.txt")), outsideFile(u("二.PNG"))});
    // Started before the first import is waited for, so the order must also hold across two calls
    // in flight.
    editor->importAttachments({outsideFile(u("三.mp3"))});
    waitForImports();
    EXPECT_EQ(originalNamesOfAttachments(), (QStringList{u("一.pdf"), u("二.PNG"), u("三.mp3")}));
    EXPECT_EQ(editor->focusError(), std::nullopt);
    EXPECT_EQ(editor->audioAttachments().size(), 1);
    // The image counts as a file here: 一.pdf and 二.PNG make two, and 三.mp3 is the one audio
    // attachment.
    EXPECT_EQ(editor->fileAttachments().size(), 2);
    for (const QString &stored : editor->attachments())
        EXPECT_TRUE(inDay(stored)) << stored.toStdString();
}

// Leaving the editor while a picked file waits to be copied behind a long write returns at
// once; the copy then makes nothing in the day, however the editor was left.
TEST_F(FocusEditorFilesTest, LeavingDuringACopyWaitsForNothingAndLeavesNothingInTheDay)
{
    const Memo memo = put(today, 1, u("正文"));
    const QString picked = outsideFile(u("大文件.bin"), QByteArray(1024 * 1024, 'x'));
    // The first case ends the editor through cancelEdit(), the second through editorClosing();
    // both then destroy it while the copy is still waiting.
    const struct {
        const char *name;
        std::function<void()> leave;
    } cases[] = {
        {"取消", [this] { editor->cancelEdit(); editor.reset(); }},
        {"window closed", [this] { closeWindow(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(memo);
        {
            // The inner block bounds the hold. The queue has to be free again before the empty
            // write below, which would otherwise wait forever.
            const std::unique_ptr<QueueHold> hold = holdWrites();
            editor->importAttachments({picked});
            // Leaving before the copy stands in the queue would test a different, easier case, so
            // the test first waits for the count to reach 1.
            ASSERT_TRUE(QTest::qWaitFor([this] { return writes().pendingJobs() == 1; }, 10000))
                << "the copy waits for the write queue";
            c.leave();
            // Released after leave() has returned: a true result shows the queue was still held at
            // that moment, so leaving cannot have waited for the copy.
            EXPECT_TRUE(hold->release()) << "leaving waited for the copy";
        }
        writes().write([] {}); // the copy's turn has come and gone
        settle();
        // The memo's own file is all that may remain. The empty trash checked next shows the copy
        // was not made and then cleared away.
        EXPECT_EQ(dayFiles(), QStringList{StorageTestKit::dayRelative(today, u("001.md"))});
        EXPECT_TRUE(trashedFiles().isEmpty()) << trashedFiles().join(u',').toStdString();
    }
    EXPECT_TRUE(QFile::exists(picked)) << "a picked file is copied, never moved";
}

// A copy that landed but reached the editor only after it was gone is listed by nothing: it
// goes to the attachment trash.
TEST_F(FocusEditorFilesTest, ACopyTheEditorNeverListedGoesToTheAttachmentTrash)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    {
        const std::unique_ptr<QueueHold> hold = holdWrites();
        editor->importAttachments({outsideFile(u("a.pdf"))});
        ASSERT_TRUE(QTest::qWaitFor([this] { return writes().pendingJobs() == 1; }, 10000));
    }
    // This returns once the copy ahead of it is done, but handles no events, so the import's
    // result stays undelivered. Calling waitForImports() or processEvents() here would let the
    // editor list the file and defeat the test.
    writes().write([] {}); // copied; the editor has not heard of it yet
    // Two files: 001.md and the fresh copy. Without this check the test could pass with no copy
    // made at all.
    ASSERT_EQ(dayFiles().size(), 2);
    closeWindow();
    // Waiting also runs the event loop, which lets the late result arrive after the editor is
    // gone.
    EXPECT_TRUE(QTest::qWaitFor([this] { return trashedFiles().size() == 1; }, 10000));
    EXPECT_EQ(dayFiles(), QStringList{StorageTestKit::dayRelative(today, u("001.md"))});
    EXPECT_TRUE(trashedFiles().constFirst().endsWith(u(".pdf"))) << trashedFiles().constFirst().toStdString();
}

// A folder, pipe, socket or device picked or pasted is named in the status line and left out;
// the files beside it still come.
TEST_F(FocusEditorFilesTest, WhatCanNeverBeAnAttachmentIsLeftOutWithoutAWord)
{
    const Memo memo = put(today, 1, u("正文"));
    const SpecialFiles special(outside.path());
    const QString kept = outsideFile(u("kept.pdf"));
    for (const SpecialFiles::Entry &entry : special.entries()) {
        SCOPED_TRACE(entry.label);
        open(memo);
        // The good file comes second, so a refused entry must not end the import of those after
        // it.
        editor->importAttachments({entry.path, kept});
        waitForImports();
        EXPECT_EQ(editor->focusError(), std::nullopt);
        EXPECT_EQ(originalNamesOfAttachments(), QStringList{u("kept.pdf")});

        open(memo);
        // The paste route gets the special file alone; with nothing else to import, the list stays
        // empty and no count message appears.
        editor->importPastedImages({PastedImageAttachment::file(entry.path)});
        waitForImports();
        EXPECT_EQ(editor->focusError(), std::nullopt);
        EXPECT_TRUE(editor->attachments().isEmpty());
    }
}

TEST_F(FocusEditorFilesTest, PastedImagesBecomeAttachmentsWithOneCountMessage)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    // Mixes the two sources a paste can have, image data and a file path. The message must count
    // them together: 2 + 1 = 3.
    const QList<PastedImageAttachment> three{PastedImageAttachment::png("1"), PastedImageAttachment::png("2"),
                                             PastedImageAttachment::file(outsideFile(u("照片.jpg")))};
    editor->importPastedImages(three);
    waitForImports();
    EXPECT_EQ(editor->attachments().size(), 3);
    EXPECT_EQ(editor->focusError(), u("已粘贴 3 张图片"));
    EXPECT_EQ(editor->bodyText(), u("正文"));
    // No timer has been advanced, so this draft cannot come from the delayed write that follows
    // typing; the import itself must have asked for it.
    ASSERT_TRUE(draftOf(memo)) << "written at once";
    EXPECT_EQ(draftOf(memo)->attachments, editor->attachments());
    EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("zavelo-paste-*")}).isEmpty()) << "temporary files go";
    EXPECT_TRUE(QFile::exists(outside.filePath(u("照片.jpg")))) << "a pasted file is copied, never moved";
}

TEST_F(FocusEditorFilesTest, NothingIsImportedOrSaidWhileTheRootIsFrozen)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    // Frozen before either call, so both routes must turn back at the start: no attachment, no
    // message and no temporary paste file.
    writes().freeze();
    editor->importPastedImages({PastedImageAttachment::png("1")});
    editor->importAttachments({outsideFile(u("a.pdf"))});
    waitForImports();
    EXPECT_TRUE(editor->attachments().isEmpty());
    EXPECT_EQ(editor->focusError(), std::nullopt);
    EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("zavelo-paste-*")}).isEmpty());
}

TEST_F(FocusEditorFilesTest, ASaveWaitsForFilesStillBeingCopied)
{
    const Memo memo = put(today, 1, u("正文"));
    open(memo);
    editor->importAttachments({outsideFile(u("a.pdf"))});
    // Called with the import still under way and no waitForImports() between. The save has to wait
    // by itself, or the memo would be written without its attachment.
    editor->save();
    finishSaving();
    ASSERT_EQ(saves.size(), 1);
    // The first of the pair is the memo handed to onSave, the second its baseline. The disk is
    // checked as well, so the attachment is followed through both steps.
    EXPECT_EQ(saves.first().first.attachments().size(), 1);
    EXPECT_EQ(onDisk(today, 1)->attachments().size(), 1);
}

TEST_F(FocusEditorFilesTest, SavingMovesOnlyFilesNoMemoOfTheDayListsAnyMore)
{
    // dayFile() writes the file and returns its name, so mine.png and shared.png come into being
    // while the list is built; keep.pdf is written on the next line.
    Memo memo = StorageTestKit::memo(1, u("原文"), {dayFile(u("mine.png")), dayFile(u("shared.png")), u("keep.pdf")});
    dayFile(u("keep.pdf"));
    put(today, memo);
    // Memo 2 gives shared.png a second user in the same day. That is the one difference between it
    // and mine.png when both are removed below.
    put(today, StorageTestKit::memo(2, u("另一条"), {u("shared.png")}));
    open(memo);
    editor->setBodyText(u("新正文"));
    editor->setNewTagText(u("日记/阅读"));
    editor->addTag();
    editor->removeAttachment(u("mine.png"));
    editor->removeAttachment(u("shared.png"));
    EXPECT_TRUE(inDay(u("mine.png"))) << "files stay until the save";
    editor->save();
    finishSaving();

    const Memo written = *onDisk(today, 1);
    EXPECT_EQ(written.body, u("新正文"));
    EXPECT_EQ(written.tags, QStringList{u("日记/阅读")});
    EXPECT_EQ(written.attachments(), QStringList{u("keep.pdf")});
    // The move to the trash may come after the save is reported finished, so it is waited for
    // rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !inDay(u("mine.png")); }, 10000));
    const QStringList trashed = root.files().filter(u(".trash/_attachments/"));
    // Exactly one: neither shared.png, which memo 2 lists, nor keep.pdf, which this memo still
    // lists, may follow mine.png.
    ASSERT_EQ(trashed.size(), 1);
    EXPECT_TRUE(trashed.first().endsWith(u("/mine.png")));
    EXPECT_TRUE(inDay(u("shared.png"))) << "another memo of the day still lists it";
    EXPECT_TRUE(draftFiles().isEmpty());
}

TEST_F(FocusEditorFilesTest, RemovingAndDiscardingKeepsTheFile)
{
    const Memo memo = put(today, StorageTestKit::memo(1, u("原文"), {dayFile(u("a.png"))}));
    open(memo);
    editor->removeAttachment(u("a.png"));
    editor->discardAndClose();
    // Gives any posted work a chance to run, so a wrongly queued move of the file would show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(inDay(u("a.png")));
}

TEST_F(FocusEditorFilesTest, AnUnsafeNameCountsAsMissingEverywhere)
{
    // The memo is opened from memory with a name that would lead out of the day's folder, as a
    // hand-edited file could contain.
    Memo memo = StorageTestKit::memo(1, u("正文"), {u("../x.m4a")});
    open(memo);
    EXPECT_EQ(editor->attachmentFilePath(u("../x.m4a")), std::nullopt);
    EXPECT_EQ(editor->downloadSource(u("../x.m4a")), std::nullopt);
    // The message shows the name just as the memo lists it.
    EXPECT_EQ(editor->focusError(), u("附件不存在：../x.m4a"));
    EXPECT_FALSE(editor->audioRowTitle(u("../x.m4a")).contains(u(" · "))) << "no size for it";
    editor->toggleAudio(u("../x.m4a"));
    EXPECT_TRUE(audio.opened().isEmpty()) << "never handed to the player";
}

TEST_F(FocusEditorFilesTest, TheImageViewerPagesThroughTheMemosImagesOnly)
{
    const Memo memo = StorageTestKit::memo(1, u("正文"), {u("a.jpg"), u("b.m4a"), u("c.pdf"), u("d.PNG")});
    open(memo);
    // None of the four files is written, so attachmentFilePath() must give a path for a plain name
    // without the file being there. Contrast downloadSource(), which reports an absent file.
    const QString d = *editor->attachmentFilePath(u("d.PNG"));
    editor->presentImagePreview(d);
    ASSERT_TRUE(editor->previewImage());
    EXPECT_EQ(editor->previewImage()->filePaths, (QStringList{*editor->attachmentFilePath(u("a.jpg")), d}));
    // The index counts images, not attachments: d.PNG is fourth in the memo but second after a.jpg
    // once the audio and the PDF are left out. The capital extension still counts as an image.
    EXPECT_EQ(editor->previewImage()->startIndex, 1);
    editor->presentImagePreview(u("/elsewhere/z.jpg"));
    // A path that is not among the memo's images falls back to the first one.
    EXPECT_EQ(editor->previewImage()->startIndex, 0);
}

TEST_F(FocusEditorFilesTest, CopiesAreNamedAfterDescriptionOriginalNameOrRecording)
{
    Memo memo = StorageTestKit::memo(1, u("正文"), {u("a.m4a"), u("b.m4a"), u("c.m4a")});
    // A description comes first. The full-width colon and the slash each become a hyphen, and the
    // extension is taken from the stored name.
    memo.setAttachmentDescriptions({{u("a.m4a"), u("会议：上午/下午")}});
    memo.setOriginalNames({{u("b.m4a"), u("采访.m4a")}});
    // c.m4a has neither a description nor an original name. Its transcript does not supply one
    // either, so the fixed word for a recording is used.
    memo.setAudioTranscripts({{u("c.m4a"), AudioTranscript{u("话"), {AudioTranscriptSegment(u("话"), 0, 1)}}}});
    open(memo);
    EXPECT_EQ(editor->suggestedDownloadName(u("a.m4a")), u("会议-上午-下午.m4a"));
    EXPECT_EQ(editor->suggestedDownloadName(u("b.m4a")), u("采访.m4a"));
    EXPECT_EQ(editor->suggestedDownloadName(u("c.m4a")), u("录音.m4a"));
}

TEST_F(FocusEditorFilesTest, ACopyIsWrittenOffTheMainThreadAndAFailureIsShown)
{
    // A file of zero bytes exists and must be copied like another; gone.m4a is listed by the memo
    // but has no file.
    const Memo memo = StorageTestKit::memo(1, u("正文"), {dayFile(u("empty.m4a"), QByteArray()), u("gone.m4a")});
    open(memo);
    EXPECT_EQ(editor->downloadSource(u("gone.m4a")), std::nullopt);
    EXPECT_EQ(editor->focusError(), u("附件不存在：gone.m4a"));

    // Only a written copy is reported saved, to the panel that asked for it.
    int saved = 0;
    const auto countSaved = [&saved] { ++saved; };
    const QString copy = outside.filePath(u("副本.m4a"));
    editor->downloadAttachment(u("empty.m4a"), SaveTarget(copy, countSaved));
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved == 1; }, 10000));
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(QFileInfo(copy).size(), 0);

    // The parent folder does not exist, so the copy fails. The same counter is passed again, and
    // it must stay at 1.
    editor->downloadAttachment(u("empty.m4a"), SaveTarget(outside.filePath(u("没有的文件夹/副本.m4a")), countSaved));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->focusError()->startsWith(u("下载失败：")); }, 10000));
    EXPECT_EQ(saved, 1);
}

// A recording is copied piece by piece, as a card copies it, whatever its length: it is never
// refused for being larger than a file read whole may be. (Its copy into a missing folder
// fails at once, before a byte is read.)
TEST_F(FocusEditorFilesTest, ARecordingOfAnyLengthIsCopiedNotRefusedForItsSize)
{
    const QString name = dayFile(u("long.m4a"));
    // Growing the file by resize puts it one byte over the limit without the test building that
    // much content in memory.
    ASSERT_TRUE(QFile::resize(root.filePath(StorageTestKit::dayRelative(today, name)), ReadLimits::media + 1));
    open(StorageTestKit::memo(1, u("正文"), {name}));
    editor->downloadAttachment(name, SaveTarget(outside.filePath(u("没有的文件夹/副本.m4a"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->focusError().has_value(); }, 10000));
    EXPECT_TRUE(editor->focusError()->startsWith(u("下载失败："))) << editor->focusError()->toStdString();
    // The message names the target, which ties the failure to the missing folder and not to the
    // recording's size.
    EXPECT_TRUE(editor->focusError()->contains(u("副本.m4a"))) << editor->focusError()->toStdString();
}
