/*
 * Drives the notes import with a fake script runner in place of the Notes application, against a
 * real day store in a temporary root. The runner yields either an answer, which is a JSON list of
 * notes, or a failure. The importer turns failures and bad answers into errors with a code and a
 * text, and good answers into tagged memos. Further tests cover repeated imports, progress texts,
 * a frozen root and a quit in the middle. Store and importer share a fixed clock, except where a
 * test swaps the store's.
 */
#include "Import/NotesImporter.h"
#include "Import/NotesImportError.h"
#include "Import/UnavailableNotesScriptRunner.h"

#include "FakeNotesScriptRunner.h"
#include "support/ProcessStopGuard.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"

#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"

#include <gtest/gtest.h>

namespace {

// This moment shows up in two ways: as the batch tag's digits, 20250601120509, and as the date of
// a note whose own date cannot be read.
const QDateTime notesNow(QDate(2025, 6, 1), QTime(12, 5, 9));

class NotesImporterTest : public ::testing::Test {
protected:
    TempRoot root;
    DiskPaths paths{root.path()};
    StorageTestKit::ManualClock clock{notesNow};
    DayStore dayStore{paths, clock.clock()};
    FakeNotesScriptRunner runner;

    // Makes a new importer on each call, so a second run can know about the first only through
    // what is on disk. The runner is shared and keeps its answer and the folders asked for across
    // calls.
    NotesImporter importer(const QString &folder = QStringLiteral("zavelo同步版"))
    {
        return NotesImporter(dayStore, folder, runner, clock.clock());
    }

    std::optional<NotesImportError> previewError()
    {
        return StorageTestKit::caught<NotesImportError>([&] { importer().previewImport(); });
    }

    // Every memo on disk, read as well while a quit is asked for (the day walks stop then).
    QList<Memo> allMemos() const
    {
        QList<Memo> memos;
        for (const QDate &day : dayStore.listDayFolders())
            memos += dayStore.listMemos(day);
        return memos;
    }
};

TEST_F(NotesImporterTest, ScriptFailuresMapToTheUsersTexts)
{
    struct FailureCase {
        const char *name;
        NotesScriptFailure failure;
        qint64 code;
        QString text;
    };
    const QString permission = QStringLiteral("macOS 没有授权 Zavelo 访问备忘录。请到 系统设置 > 隐私与安全性 > "
                                              "自动化，允许 Zavelo 控制\"备忘录\"，然后重启 Zavelo 再试。");
    const QString notAnswering =
        QStringLiteral("备忘录没有及时启动或没有响应 AppleScript。请先手动打开\"备忘录\"，"
                       "等笔记列表加载完成后再导入；如果仍失败，请重启\"备忘录\"和 Zavelo 后再试。");
    // The rows fix which rule wins. Text holding both "-600" and the permission phrase gives 1743,
    // so permission is tested before the not-answering rule, and the script's own number 5 is
    // dropped. Known failures get positive codes, while an unknown one keeps its number, -2741,
    // and joins both texts in front of it. With nothing given, the code is 1.
    const QList<FailureCase> cases{
        {"-1743", {-1743, std::nullopt, std::nullopt}, 1743, permission},
        {"text with -600 and the permission rule",
         {5, QStringLiteral("-600 未获得授权"), std::nullopt},
         1743,
         permission},
        {"message with -600",
         {std::nullopt, QStringLiteral("Notes got an error: -600"), std::nullopt},
         600,
         notAnswering},
        {"isn't running, any case", {7, std::nullopt, QStringLiteral("application ISN'T RUNNING")}, 600, notAnswering},
        {"权限违例",
         {std::nullopt, QStringLiteral("权限违例"), std::nullopt},
         10004,
         QStringLiteral("macOS 拒绝 Zavelo 控制备忘录。请先退出 Zavelo，执行 tccutil reset AppleEvents "
                        "com.corvane.Zavelo 后重新打开 Zavelo，再导入并允许控制\"备忘录\"。")},
        {"own number and texts",
         {-2741, QStringLiteral("brief"), QStringLiteral("full")},
         -2741,
         QStringLiteral("brief full (-2741)")},
        {"nothing at all", {}, 1, QStringLiteral("请先手动打开 macOS 备忘录应用，然后再试。")},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The first part is the answer and the second the failure; these cases give a failure
        // only.
        runner.outcome = {std::nullopt, c.failure};
        const std::optional<NotesImportError> error = previewError();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->message(), c.text);
    }
}

TEST_F(NotesImporterTest, AnswersThatAreNotTheNoteListAreRefusedBeforeAnyWrite)
{
    // The last three cases each spoil one thing in this object and wrap it in an array. Searching
    // for the letter b with its quotes hits only the value, not the key "body", so the JSON stays
    // well formed and only the type is wrong.
    const QString note = QStringLiteral(
        R"({"title":"t","folder":"","body":"b","creationDate":"2024-01-02 08:00:00","modificationDate":"x"})");
    struct AnswerCase {
        const char *name;
        std::optional<QString> answer;
        qint64 code;
    };
    // Code 3 means there was nothing to read, and white space counts as nothing. Code 2 means
    // there was text, but not a list of notes with string values under the required keys.
    const QList<AnswerCase> cases{
        {"no answer", std::nullopt, 3},
        {"blank answer", QStringLiteral(" \n "), 3},
        {"not JSON", QStringLiteral("[{"), 2},
        {"not an array", QStringLiteral("{}"), 2},
        {"a key missing", QString(note).replace(QStringLiteral("\"title\":\"t\","), QString()).prepend('[').append(']'),
         2},
        {"a null", QString(note).replace(QStringLiteral("\"b\""), QStringLiteral("null")).prepend('[').append(']'), 2},
        {"a number", QString(note).replace(QStringLiteral("\"b\""), QStringLiteral("7")).prepend('[').append(']'), 2},
    };
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        runner.outcome = {c.answer, std::nullopt};
        // Uses importAll() and not the preview, because only a run that would write can show that
        // nothing was written.
        const std::optional<NotesImportError> error =
            StorageTestKit::caught<NotesImportError>([&] { importer().importAll(); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->code(), c.code);
        // Only the start is compared, since the rest of the message differs with the cause.
        if (c.code == 2) {
            EXPECT_TRUE(error->message().startsWith(QStringLiteral("备忘录数据解析失败：")))
                << error->message().toStdString();
        }
    }
    EXPECT_TRUE(root.files().isEmpty());
}

TEST_F(NotesImporterTest, FolderPathsBecomeFolderTags)
{
    // Parts are trimmed, lose their "#" and are dropped when empty. "# b" gives " b", because the
    // trimming comes before the "#" goes. Each part is cut to 60 visible characters: the thumb
    // with its skin tone takes four UTF-16 units but counts as one, so 59 of the 60 y remain after
    // it.
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {"", std::nullopt},
        {"/ # /  ", std::nullopt},
        {" #项目 / 子 目录 //", QStringLiteral("项目/子 目录")},
        {"a/# b", QStringLiteral("a/ b")},
        {QString(61, QChar(u'x')) + "/👍🏽" + QString(60, QChar(u'y')),
         QString(60, QChar(u'x')) + "/👍🏽" + QString(59, QChar(u'y'))},
    };
    for (const auto &[path, tag] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(NotesImporter::tagFromFolderPath(path), tag);
    }
}

TEST_F(NotesImporterTest, ImportWritesNewNotesWithTheirTagsAndASecondRunSkipsThem)
{
    // Has the same day and text as the first note below but was not imported, so it must not make
    // that note a duplicate.
    StorageTestKit::put(root, QDate(2024, 1, 2), StorageTestKit::memo(1, QStringLiteral("same text")));
    // Of these five, the blank one is left out and four are new. The two "twice" notes both count,
    // because the unreadable date becomes the clock's day and the other stays on 2024-01-02.
    runner.answerNotes({
        {"", "same text", "2024-01-02 08:00:00"},
        {" #a / b ", "in a folder", "2024-01-02 09:15:00"},
        {"", "  \n ", "2024-01-03 09:00:00"},
        {"", "twice", "not a date"},
        {"", "twice", "2024-01-02 10:00:00"},
    });
    const QString folder = QStringLiteral("我的 \"文件夹\" \\ 名");

    const ImportPreviewSummary preview = importer(folder).previewImport();
    // The blank note is counted only in the total and in the last number, the empty bodies. Its
    // day, 2024-01-03, is not among the 2 days.
    EXPECT_EQ(preview,
              (ImportPreviewSummary{"Apple 备忘录", 5, 4, 0, 2, "2024-01-02 ~ 2025-06-01", 0, 0, 0,
                                    QStringList{"备忘录/a/b"}, 1}));

    const NotesImporter::Result result = importer(folder).importAll();
    // The blank note is not reported as skipped here; that number is for notes already imported.
    EXPECT_EQ(result, (NotesImporter::Result{4, 0, {}}));
    EXPECT_EQ(runner.askedFolders, (QStringList{folder, folder})) << "the folder name reaches the runner exactly";

    const QString batch = QStringLiteral("_notes_import_batch_20250601120509");
    const QList<Memo> day = dayStore.listMemos(QDate(2024, 1, 2));
    ASSERT_EQ(day.size(), 4) << "the same text written by hand does not count as imported";
    // "same text" occurs twice on this day, so one of the two overwrites the other in the hash.
    // Only bodies that occur once are looked up below.
    QHash<QString, Memo> byBody;
    for (const Memo &memo : day)
        byBody.insert(memo.body, memo);
    const Memo inFolder = byBody.value(QStringLiteral("in a folder"));
    EXPECT_EQ(inFolder.tags, (QStringList{"_notes_import", batch, "备忘录", "备忘录/a/b"}));
    EXPECT_EQ(inFolder.source, QStringLiteral("apple_notes"));
    EXPECT_EQ(inFolder.time, QStringLiteral("09:15"));
    EXPECT_EQ(byBody.value(QStringLiteral("twice")).tags, (QStringList{"_notes_import", batch, "备忘录"}))
        << "no folder, no folder tag";
    const QList<Memo> today = dayStore.listMemos(notesNow.date());
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today[0].time, QStringLiteral("12:05"));

    // The note without a readable date is recognised again too, because the clock has not moved
    // and gives it the same fallback.
    EXPECT_EQ(importer(folder).importAll(), (NotesImporter::Result{0, 4, {}}));
    // This importer has the default folder name, yet it deletes the notes imported under the other
    // one: the deletion does not go by folder.
    EXPECT_EQ(importer().deleteAllImportedNotes(), 4);
    EXPECT_EQ(allMemos().size(), 1) << "only the memo written by hand stays";
}

TEST_F(NotesImporterTest, ProgressComesAtEveryFifthNoteAndTheLast)
{
    QList<QStringList> notes;
    for (int i = 1; i <= 12; ++i)
        notes.append({"", QStringLiteral("note %1").arg(i), "2024-01-02 08:00:00"});
    runner.answerNotes(notes);
    QStringList texts;
    importer().importAll([&](const QString &text) { texts.append(text); });
    // With 12 notes the writing text comes at 5, 10 and 12, so the last step is reported even when
    // it is no multiple of five. The two opening texts come before any note is written.
    EXPECT_EQ(texts,
              (QStringList{"正在打开备忘录…", "正在读取笔记…（笔记多时需要一会儿）", "正在写入 5/12", "正在写入 10/12",
                           "正在写入 12/12"}));
}

TEST_F(NotesImporterTest, OnAFrozenRootEveryNewNoteFailsAloneAndNothingIsDeleted)
{
    // Written before the freeze and tagged as an import, so the matching note below is skipped and
    // not reported as a failure.
    StorageTestKit::put(root, QDate(2024, 1, 2), [] {
        Memo memo = StorageTestKit::memo(1, QStringLiteral("old import"));
        memo.tags = {QStringLiteral("_notes_import")};
        return memo;
    }());
    // The known note stands between the two new ones, and "two" must still be tried after "one"
    // has failed.
    runner.answerNotes({{"", "one", "2024-01-02 08:00:00"},
                        {"", "old import", "2024-01-02 08:00:00"},
                        {"", "two", "2024-01-02 08:00:00"}});
    DataWriteCoordinator::shared(root.path()).freeze();

    const NotesImporter::Result result = importer().importAll();
    EXPECT_EQ(result.notesImported, 0);
    EXPECT_EQ(result.skipped, 1);
    ASSERT_EQ(result.errors.size(), 2);
    for (const QString &error : result.errors)
        EXPECT_EQ(error, QStringLiteral("导入失败: ") + DataWriteCoordinator::WriteError::maintenance().message());
    // The deletion reports 0 instead of throwing, and the old import is still there.
    EXPECT_EQ(importer().deleteAllImportedNotes(), 0);
    EXPECT_EQ(allMemos().size(), 1);
}

TEST_F(NotesImporterTest, TheLinuxRunnerReportsNotesUnavailable)
{
    UnavailableNotesScriptRunner unavailable;
    const std::optional<NotesImportError> error = StorageTestKit::caught<NotesImportError>(
        [&] { NotesImporter(dayStore, QStringLiteral("zavelo同步版"), unavailable, clock.clock()).previewImport(); });
    ASSERT_TRUE(error.has_value());
    // The code is the one used when Notes does not answer, so only the text tells the two cases
    // apart.
    EXPECT_EQ(error->code(), 600);
    EXPECT_EQ(error->message(), QStringLiteral("本机没有 macOS 备忘录，无法从备忘录导入。"));
}

// A quit stops the import between two notes and the deletion between two memos; what they
// wrote or deleted before stays, every memo whole.
TEST_F(NotesImporterTest, AQuitStopsTheImportAndTheDeletionBetweenMemos)
{
    const ProcessStopGuard quits;
    runner.answerNotes({{"", "one", "2024-01-02 08:00:00"},
                        {"", "two", "2024-01-02 09:00:00"},
                        {"", "three", "2024-01-03 09:00:00"}});
    // Asked while the first memo is written.
    const DayStore quitting(paths, [] {
        ProcessStop::shared().request();
        return notesNow;
    });
    EXPECT_THROW(NotesImporter(quitting, QStringLiteral("zavelo同步版"), runner, clock.clock()).importAll(),
                 CancellationError);
    ASSERT_EQ(allMemos().size(), 1);
    EXPECT_EQ(allMemos().first().body, QStringLiteral("one"));

    // The request stays in force until it is withdrawn; without this line the next import would be
    // stopped as well.
    ProcessStop::shared().withdraw();
    EXPECT_EQ(importer().importAll().notesImported, 2) << "the rest comes with the next import";
    ProcessStop::shared().request();
    // The request is already there when the deletion starts, so it stops before the first memo and
    // all 3 remain.
    EXPECT_THROW(importer().deleteAllImportedNotes(), CancellationError);
    EXPECT_EQ(allMemos().size(), 3);
}

} // namespace
