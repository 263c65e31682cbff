/*
 * Walks ImportRunModel through flomo and Notes imports and the removal of imported notes, looking
 * at the busy state and allowed controls between steps. An import has two phases: a preview waits
 * on the held executor until runPreviews(), then startPendingImport() takes it and starts a
 * promise that settle() finishes. Outcomes leave the model as resultReady texts. One test destroys
 * the model with work still in flight, and the last swaps in a real NotesImporter for the Notes
 * preview.
 */
#include "Import/NotesImporter.h"
#include "Import/UnavailableNotesScriptRunner.h"
#include "Settings/ImportTabFixture.h"
#include "support/QtTestPrinters.h"
#include "support/TempRoot.h"

#include <QSignalSpy>

namespace {

class ImportRunModelTest : public ImportTabFixture {
protected:
    // The base fixture is complete by now, so the private defaults are in place and the service
    // lambdas may refer to its members.
    ImportRunModelTest() : model(std::make_unique<ImportRunModel>(runServices())) {}

    // Held by pointer so that a test can destroy the model while its services still have work
    // pending.
    std::unique_ptr<ImportRunModel> model;
};

TEST_F(ImportRunModelTest, FlomoPreviewThenImportKeepsTheRowBusyAndReportsTheShellsText)
{
    QSignalSpy previewed(model.get(), &ImportRunModel::previewReady);
    QSignalSpy results(model.get(), &ImportRunModel::resultReady);

    model->previewFlomo("/exports/flomo.zip");
    // Busy from the request on, although the held executor has not run the preview yet.
    EXPECT_TRUE(model->isImporting());
    EXPECT_EQ(model->flomoProgressText(), QStringLiteral("预览中..."));
    EXPECT_FALSE(model->canChooseFlomoFile());
    runPreviews();
    EXPECT_FALSE(model->isImporting());
    EXPECT_EQ(previewedPaths, QStringList{"/exports/flomo.zip"});
    ASSERT_EQ(previewed.size(), 1);
    // The text is built from the fixture's fixed summary; no file is read.
    EXPECT_TRUE(previewed[0][0].toString().startsWith("来源：flomo.zip\n新笔记：2"));
    ASSERT_TRUE(model->preview().has_value());

    model->startPendingImport();
    // The import shows the busy row too, saying what it does.
    EXPECT_TRUE(model->isImporting());
    EXPECT_EQ(model->flomoProgressText(), QStringLiteral("导入中..."));
    // The preview is taken when the import starts, not when it ends, which is what leaves a second
    // start with nothing to do.
    EXPECT_FALSE(model->preview().has_value());
    EXPECT_EQ(importedPaths, QStringList{"/exports/flomo.zip"});
    // A flomo import does not hold back the Notes undo.
    EXPECT_TRUE(model->allowsNotesUndo());
    settle(flomoImport, QStringLiteral("✅ 导入成功！共导入 2 条笔记，涉及 1 天。"));
    EXPECT_FALSE(model->isImporting());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), "✅ 导入成功！共导入 2 条笔记，涉及 1 天。");

    // The pending import was taken: a second "开始导入" has nothing to start.
    model->startPendingImport();
    EXPECT_EQ(importedPaths.size(), 1);
}

TEST_F(ImportRunModelTest, FailedPreviewReportsAndCancelledPreviewLeavesNothingToStart)
{
    QSignalSpy results(model.get(), &ImportRunModel::resultReady);
    model->previewFlomo("/exports/one.html");
    runPreviews();
    model->cancelPendingImport();
    EXPECT_FALSE(model->preview().has_value());
    model->startPendingImport();
    EXPECT_TRUE(importedPaths.isEmpty());

    flomoPreviewFails = true;
    model->previewFlomo("/exports/empty.html");
    runPreviews();
    // The count of 1 also shows that cancelling the earlier preview reported nothing.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), "❌ 预览失败：没有找到可导入的笔记");
    EXPECT_FALSE(model->isImporting());
}

TEST_F(ImportRunModelTest, NotesFolderOfBlanksDisablesTheImportAndATrailingSpaceIsKept)
{
    // Only spaces and tabs count as blank: "  \t " is refused, while a lone newline is accepted.
    const struct {
        const char *folder;
        bool accepted;
    } cases[] = {{"", false}, {"  \t ", false}, {"\n", true}, {"笔记 ", true}};
    for (const auto &row : cases) {
        ImportRunModel::setNotesFolder(QString::fromUtf8(row.folder));
        EXPECT_EQ(model->canImportNotes(), row.accepted) << row.folder;
    }
    // The last row of the loop is still stored. Its trailing space must survive here and in the
    // folder handed to the preview, since the name is not trimmed.
    EXPECT_EQ(ImportRunModel::notesFolder(), "笔记 ");
    model->previewNotes();
    runPreviews();
    EXPECT_EQ(previewedFolders, QStringList{"笔记 "});
}

TEST_F(ImportRunModelTest, NotesFolderDefaultsToTheSyncFolder)
{
    // Relies on the fixture having removed the stored folder key, so the built-in default shows
    // through.
    EXPECT_EQ(ImportRunModel::notesFolder(), "zavelo同步版");
    EXPECT_TRUE(model->canImportNotes());
}

TEST_F(ImportRunModelTest, NotesImportShowsPreparingThenTheShellsProgressAndBlocksOnlyTheNotesControls)
{
    QSignalSpy results(model.get(), &ImportRunModel::resultReady);
    model->previewNotes();
    // The preview: spinner without text, the Notes undo held back.
    EXPECT_TRUE(model->isImportingNotes());
    EXPECT_EQ(model->notesProgressText(), "");
    EXPECT_FALSE(model->allowsNotesUndo());
    EXPECT_FALSE(model->canImportNotes());
    EXPECT_FALSE(model->canEditNotesFolder());
    // The two imports are gated separately: a busy Notes run leaves the flomo file picker usable.
    EXPECT_TRUE(model->canChooseFlomoFile());
    runPreviews();
    // A finished preview waiting for confirmation no longer blocks the undo; starting the import
    // blocks it again.
    EXPECT_TRUE(model->allowsNotesUndo());

    model->startPendingImport();
    EXPECT_EQ(model->notesProgressText(), "准备中...");
    EXPECT_FALSE(model->allowsNotesUndo());
    EXPECT_FALSE(model->canClearNotes());
    // The new text is expected straight after the callback, with no event processing in between.
    notesProgress("正在备份…");
    EXPECT_EQ(model->notesProgressText(), "正在备份…");
    settle(notesImport, QStringLiteral("✅ 导入 3 条新笔记。"));
    EXPECT_FALSE(model->isImportingNotes());
    EXPECT_EQ(model->notesProgressText(), "");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), "✅ 导入 3 条新笔记。");
}

TEST_F(ImportRunModelTest, RemovalLeavesTheNotesUndoEnabled)
{
    QSignalSpy results(model.get(), &ImportRunModel::resultReady);
    model->clearImportedNotes();
    EXPECT_TRUE(model->isClearingNotes());
    EXPECT_TRUE(model->allowsNotesUndo());
    EXPECT_FALSE(model->canClearNotes());
    EXPECT_FALSE(model->canEditNotesFolder());
    // Removal blocks a second removal and edits to the folder name, but not a Notes import.
    EXPECT_TRUE(model->canImportNotes());
    // settle() can only deliver a value, so the failure is set on the promise directly. The model
    // puts "❌ 删除失败：" in front of the error's text.
    clearing->setException(std::make_exception_ptr(ZaveloError(QStringLiteral("磁盘已满"))));
    clearing->finish();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->isClearingNotes());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), "❌ 删除失败：磁盘已满");
}

TEST_F(ImportRunModelTest, OutcomesAfterTheSheetClosedAreDropped)
{
    model->clearImportedNotes();
    model->previewNotes();
    // Finishes the Notes preview so that its import can start. The flomo preview requested
    // afterwards stays held, leaving a removal, an import and a preview in flight when the model
    // goes.
    runPreviews();
    model->startPendingImport();
    model->previewFlomo("/exports/late.zip");
    model.reset();
    notesProgress("正在备份…");
    runPreviews();
    settle(notesImport, QStringLiteral("✅ 导入 1 条新笔记。"));
    settle(clearing, QStringLiteral("没有找到已导入的备忘录笔记。"));
    // The held preview still ran, since the executor belongs to the fixture; only its outcome had
    // no receiver.
    EXPECT_EQ(previewedPaths, QStringList{"/exports/late.zip"});
}

// The Linux Notes runner: the preview ends in the failure alert with its text.
TEST_F(ImportRunModelTest, NotesPreviewOnThisSystemReportsTheApplicationUnavailable)
{
    TempRoot root;
    auto runner = std::make_shared<UnavailableNotesScriptRunner>();
    ImportRunModel::Services services = runServices();
    // Only the Notes preview is replaced. The lambda shares ownership of the runner, so the
    // reference given to the importer stays valid however long the service is kept.
    services.previewNotes = [&root, runner](const QString &folder) {
        return NotesImporter(DayStore(DiskPaths(root.path())), folder, *runner).previewImport();
    };
    // A second model is needed because the fixture's own one was already built with the held
    // services.
    ImportRunModel real(services);
    QSignalSpy results(&real, &ImportRunModel::resultReady);
    real.previewNotes();
    runPreviews();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toString(), "❌ 预览失败：本机没有 macOS 备忘录，无法从备忘录导入。");
    EXPECT_FALSE(real.isImportingNotes());
}

} // namespace
