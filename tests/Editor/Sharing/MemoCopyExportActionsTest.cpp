/*
 * Runs the copy and export actions of a memo against a scripted save chooser, a recording
 * clipboard and temporary folders. Each test wraps a memo in subject(), whose callbacks collect
 * error messages and count finished copies, and passes it to a fresh actions() object. Results are
 * then read back from the clipboard record, the folders and those two collectors. What lasts
 * between calls is the fixture's state, so a later copy meets the folder and clipboard that an
 * earlier one left.
 */
#include "Editor/Sharing/MemoCopyExportActions.h"

#include "Core/MemoTextUtilities.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/MemoStore.h"
#include "Export/HTMLExporter.h"
#include "support/QtTestPrinters.h"
#include "support/RecordingClipboardWriter.h"
#include "support/ScriptedSaveFileChooser.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace {

const QDate day(2026, 5, 26);

// Replaces the time given by the kit, because the time is part of the Markdown file name.
Memo memoAt(const QString &time, int seqNumber, const QString &body = QStringLiteral("hello"))
{
    Memo memo = StorageTestKit::memo(seqNumber, body);
    memo.time = time;
    return memo;
}

class MemoCopyExportActionsTest : public ::testing::Test {
protected:
    // Filled in member order, with the fourth member left null. The attachments pointer and both
    // callbacks refer to the fixture, so a subject must not be kept past the end of its test.
    MemoCopyExportActions::Subject subject(const Memo &memo)
    {
        return {memo,
                day,
                &attachments,
                nullptr,
                [this](const QString &message) { errors.append(message); },
                [this] { ++copiedCount; }};
    }
    // The chooser and clipboard are passed by address, so what a test scripts on the fixture also
    // holds for objects made later.
    MemoCopyExportActions actions()
    {
        return MemoCopyExportActions(MarkdownCopyFolder(runtime.path()), &chooser, &clipboard);
    }
    // Has to match the folder name that MarkdownCopyFolder uses below the root it is given.
    QString copyFolder() const { return runtime.filePath(QStringLiteral("zavelo-md-copies")); }

    // Three separate roots: data holds the memo store and attachments, runtime is the parent of
    // the copy folder, and outside takes the files picked in the chooser. They come before
    // attachments because members are initialized in declaration order and attachments reads
    // data.path().
    TempRoot data;
    TempRoot runtime;
    TempRoot outside;
    AttachmentManager attachments{DiskPaths(data.path())};
    ScriptedSaveFileChooser chooser;
    RecordingClipboardWriter clipboard;
    QStringList errors;
    int copiedCount = 0;
};

TEST_F(MemoCopyExportActionsTest, FileNames)
{
    struct Case {
        QString time;
        int seqNumber;
        QString markdown;
        QString html;
    };
    // The Markdown name joins day, time without its colon, and a number padded to three digits:
    // 09:05 and 7 give 0905-007, while 1234 keeps all its digits. An empty time leaves two dashes
    // in a row. In the last case the slash and the newline each turn into a dash. The HTML name
    // uses the bare number alone.
    const std::vector<Case> cases{
        {QStringLiteral("09:05"), 7, QStringLiteral("Zavelo-2026-05-26-0905-007.md"), QStringLiteral("memo-7.html")},
        {QString(), 7, QStringLiteral("Zavelo-2026-05-26--007.md"), QStringLiteral("memo-7.html")},
        {QStringLiteral("23:59"), 42, QStringLiteral("Zavelo-2026-05-26-2359-042.md"), QStringLiteral("memo-42.html")},
        {QStringLiteral("23:59"), 1234, QStringLiteral("Zavelo-2026-05-26-2359-1234.md"),
         QStringLiteral("memo-1234.html")},
        // The time comes from the file: a path or a control character never reaches the name.
        {QStringLiteral("../x\n"), 1, QStringLiteral("Zavelo-2026-05-26-..-x--001.md"), QStringLiteral("memo-1.html")},
    };
    for (const Case &c : cases) {
        const Memo memo = memoAt(c.time, c.seqNumber);
        EXPECT_EQ(MemoCopyExportActions::markdownFileName(memo, day), c.markdown);
        EXPECT_EQ(MemoCopyExportActions::htmlFileName(memo), c.html);
    }
}

TEST_F(MemoCopyExportActionsTest, CopyBodyPutsTheCleanedBodyBesideItsClipboardHtml)
{
    // appendOriginal takes the kept older text first and the current text second. Only the current
    // text may reach the clipboard, so the second case copies an empty string.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("\n  hello **b**\n\n"), QStringLiteral("hello **b**")},
        {MemoTextUtilities::appendOriginal(QStringLiteral("old"), QString()), QString()},
        {MemoTextUtilities::appendOriginal(QStringLiteral("old"), QStringLiteral("new")), QStringLiteral("new")},
    };
    for (const auto &[body, plain] : cases) {
        actions().copyBody(subject(memoAt(QStringLiteral("09:05"), 7, body)));
        ASSERT_NE(clipboard.current(), nullptr);
        EXPECT_EQ(clipboard.current()->kind, RecordingClipboardWriter::Entry::Kind::textAndHtml);
        EXPECT_EQ(clipboard.current()->plain, plain);
        EXPECT_EQ(clipboard.current()->html, HTMLExporter::exportClipboardHTML(plain));
    }
    // The empty body counts as a finished copy too.
    EXPECT_EQ(copiedCount, 3);

    // When the clipboard refuses the content, the copied callback must stay silent, so the count
    // remains at 3.
    clipboard.accepts = false;
    actions().copyBody(subject(memoAt(QStringLiteral("09:05"), 7)));
    EXPECT_EQ(copiedCount, 3);
}

TEST_F(MemoCopyExportActionsTest, MarkdownCopyLeavesOnlyTheLatestFileAndPutsItOnTheClipboard)
{
    const Memo first = memoAt(QStringLiteral("09:05"), 7);
    const Memo second = memoAt(QStringLiteral("10:00"), 8, QStringLiteral("second"));
    actions().copyMarkdownDocument(subject(first));
    actions().copyMarkdownDocument(subject(second));

    // Hidden entries are listed as well, so a leftover dot file would fail the test just like the
    // first memo's copy.
    EXPECT_EQ(QDir(copyFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Zavelo-2026-05-26-1000-008.md")});
    const QString file = copyFolder() + QStringLiteral("/Zavelo-2026-05-26-1000-008.md");
    EXPECT_EQ(runtime.read(QStringLiteral("zavelo-md-copies/Zavelo-2026-05-26-1000-008.md")),
              MemoStore::markdownDocument(second).toUtf8());
    ASSERT_NE(clipboard.current(), nullptr);
    EXPECT_EQ(clipboard.current()->kind, RecordingClipboardWriter::Entry::Kind::fileUrl);
    EXPECT_EQ(clipboard.current()->path, file);
    // The clipboard carries the document text beside the file path, so a paste target that takes
    // no files still has something to insert.
    EXPECT_EQ(clipboard.current()->plain, MemoStore::markdownDocument(second));
    EXPECT_EQ(copiedCount, 2);
    EXPECT_TRUE(errors.isEmpty());
    // The mask keeps the read and write bits of group and others; an empty result means that only
    // the owner can read or write the folder.
    EXPECT_EQ(QFile::permissions(copyFolder())
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

// A planted link in place of the folder is removed, not followed: what it points to stays.
TEST_F(MemoCopyExportActionsTest, MarkdownCopyClearsAPlantedLinkWithoutFollowingIt)
{
    outside.write(QStringLiteral("victim/keep.txt"), QByteArray("keep"));
    // The link is made before any copy, so the action finds it where it expects its own folder.
    // Without the assert, a link that could not be created would let the test pass without
    // checking anything.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("victim")), copyFolder()));

    actions().copyMarkdownDocument(subject(memoAt(QStringLiteral("09:05"), 7)));

    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(outside.read(QStringLiteral("victim/keep.txt")), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(copyFolder()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(copyFolder() + QStringLiteral("/Zavelo-2026-05-26-0905-007.md")));
}

TEST_F(MemoCopyExportActionsTest, FailedMarkdownCopyReportsAndKeepsTheClipboard)
{
    // Puts a known entry on the clipboard, which every failing case must leave current.
    clipboard.writeTextAndHtml(QStringLiteral("before"), QString());
    struct Case {
        const char *name;
        std::function<void()> breakFolder;
    };
    const std::vector<Case> cases{
        {"parent writable by others",
         [&] { QFile::setPermissions(runtime.path(), QFile::permissions(runtime.path()) | QFile::WriteOther); }},
        {"parent missing", [&] { QDir(runtime.path()).removeRecursively(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // Undoes the previous case: the root is created again if it was removed, and its
        // permissions go back to owner only. Each case then fails for its own reason alone.
        ASSERT_TRUE(QDir().mkpath(runtime.path()));
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        c.breakFolder();
        actions().copyMarkdownDocument(subject(memoAt(QStringLiteral("09:05"), 7)));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("复制失败："))) << errors.first().toStdString();
        // The prefix is five characters long, so a longer message has a reason after the colon.
        EXPECT_GT(errors.first().size(), 5);
        EXPECT_EQ(clipboard.current()->plain, QStringLiteral("before"));
        EXPECT_EQ(copiedCount, 0);
    }
}

// On a real root: the exported Markdown of a stored memo is its file, byte for byte.
TEST_F(MemoCopyExportActionsTest, MarkdownExportOfAStoredMemoEqualsItsFile)
{
    const MemoStore store{DiskPaths(data.path())};
    Memo stored = memoAt(QStringLiteral("09:05"), 7, QStringLiteral("# 标题\n\n- a\n"));
    stored.tags = {QStringLiteral("工作")};
    store.write(stored, day);
    // Exports the memo as read back from disk, so the comparison covers the round trip through the
    // store. The result is dereferenced unchecked, which relies on the write just above.
    const Memo read = *store.read(day, 7);

    chooser.answer = outside.filePath(QStringLiteral("out.md"));
    actions().exportAsMarkdown(subject(read));

    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests.front().proposedName, QStringLiteral("Zavelo-2026-05-26-0905-007.md"));
    EXPECT_EQ(chooser.requests.front().defaultSuffix, QStringLiteral("md"));
    // The store keeps the memo under a folder for its day, in a file named after its padded
    // number.
    EXPECT_EQ(outside.read(QStringLiteral("out.md")), data.read(QStringLiteral("2026-05-26/007.md")));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MemoCopyExportActionsTest, HtmlExportWritesTheFragmentOrSaysWhyNot)
{
    const Memo memo = memoAt(QStringLiteral("09:05"), 7);
    chooser.answer = outside.filePath(QStringLiteral("memo.html"));
    actions().exportAsHTML(subject(memo));
    EXPECT_EQ(chooser.requests.back().proposedName, QStringLiteral("memo-7.html"));
    EXPECT_EQ(outside.read(QStringLiteral("memo.html")), HTMLExporter::exportMemo(memo, day, attachments).toUtf8());
    EXPECT_TRUE(errors.isEmpty());
    // saved() lists the files reported as written, as opposed to requests, which also grows when
    // the panel is cancelled.
    EXPECT_EQ(chooser.saved(), std::vector<QString>{outside.filePath(QStringLiteral("memo.html"))});

    // Cancelled: nothing written, nothing said.
    chooser.answer.reset();
    actions().exportAsHTML(subject(memo));
    actions().exportAsMarkdown(subject(memo));
    // The file of the first export is still the only one after both cancelled calls.
    EXPECT_EQ(outside.files(), QStringList{QStringLiteral("memo.html")});
    EXPECT_TRUE(errors.isEmpty());

    // A folder that is not there: both exports report the reason.
    chooser.answer = outside.filePath(QStringLiteral("missing/memo.out"));
    actions().exportAsHTML(subject(memo));
    actions().exportAsMarkdown(subject(memo));
    ASSERT_EQ(errors.size(), 2);
    for (const QString &error : errors) {
        // The prefix differs from the one for failed copies but is also five characters long, so
        // the size check below works the same way.
        EXPECT_TRUE(error.startsWith(QStringLiteral("导出失败："))) << error.toStdString();
        EXPECT_GT(error.size(), 5);
    }
    // The one entry dates from the successful export at the start of the test.
    EXPECT_EQ(chooser.saved().size(), 1u) << "no unwritten file reported saved";
}

} // namespace
