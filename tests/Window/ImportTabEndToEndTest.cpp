/*
 * Runs a flomo import and its undo through the settings sheet of the running application, and
 * checks the outcome in the message boxes and on disk. The fixture keeps the opened sheet, because
 * the later steps look for their dialogs among its children. A test then alternates between box(),
 * which waits for a message box by title, and press(), which answers it by button text. One test
 * goes from the file dialog to the trash; the other freezes the data root before the undo.
 */
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "Shell/GuardedImportActions.h"
#include "Import/FlomoExportFixture.h"
#include "Settings/ImportTab.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsSheet.h"
#include "WindowEndToEndFixture.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The import tab in the real application: the real file dialog and message boxes, the
// shell's guarded import on its lane, the backup before it and the undo into the trash.
class ImportTabEndToEndTest : public WindowEndToEndTest {
protected:
    // Has to run before box(), which searches the sheet stored here. Returns null when no sheet
    // opened or the page is not an ImportTab, so callers assert on the result.
    ImportTab *openImportTab()
    {
        sheet = openSettingsSheet();
        if (!sheet)
            return nullptr;
        sheet->model().selectTab(SettingsTab::importData);
        return qobject_cast<ImportTab *>(sheet->page(SettingsTab::importData));
    }

    // The open message box with this title, once it shows.
    QMessageBox *box(const QString &title)
    {
        QMessageBox *found = nullptr;
        waitUntil(
            [&] {
                // A box answered earlier may still be a child of the sheet, so it has to be
                // visible to count.
                for (QMessageBox *shown : sheet->findChildren<QMessageBox *>())
                    if (shown->isVisible() && shown->windowTitle() == title)
                        found = shown;
                return found != nullptr;
            },
            qPrintable(title));
        return found;
    }
    static void press(QMessageBox *shown, const QString &button)
    {
        // The label must match exactly. A missing button marks the test as failed but does not
        // stop it.
        for (QAbstractButton *candidate : shown->buttons())
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString();
    }
    int backupArchives()
    {
        return int(QDir(app->backupManager().backupsDir()).entryList({QStringLiteral("*.zip")}, QDir::Files).size());
    }

    // Kept apart from the data root, so the archive to import does not lie among the memo files.
    TempRoot exports;
    SettingsSheet *sheet = nullptr;
};

} // namespace

TEST_F(ImportTabEndToEndTest, AFlomoZipIsPreviewedImportedWithABackupAndUndoneIntoTheTrash)
{
    using namespace FlomoExportFixture;
    // Both memos fall on one day: hence the 2 memos and 1 day in the result text, and the memo
    // numbers 1 and 2 in that day's folder.
    const QString archive =
        ZipBuilder()
            .entry({"flomo/index.html",
                    page({memoHtml("2024-03-01 09:00", "<p>第一条</p>"), memoHtml("2024-03-01 10:00", "<p>第二条</p>")})
                        .toUtf8()})
            .writeTo(exports, "flomo.zip");
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ImportTab *tab = openImportTab();
    ASSERT_NE(tab, nullptr);

    tab->chooseFileButton()->click();
    auto *dialog = sheet->findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(archive);
    // As "打开" does: the dialog checks the file and reports it.
    static_cast<QDialog *>(dialog)->accept();

    QMessageBox *preview = box(QStringLiteral("导入预演"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->informativeText().startsWith(QStringLiteral("来源：")))
        << preview->informativeText().toStdString();
    // The preview makes no backup; the 0 here ties the archive counted later to the confirmed
    // import.
    EXPECT_EQ(backupArchives(), 0);
    press(preview, QStringLiteral("开始导入"));

    QMessageBox *result = box(QStringLiteral("导入结果"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->informativeText(), QStringLiteral("✅ 导入成功！共导入 2 条笔记，涉及 1 天。"));
    press(result, QStringLiteral("确定"));
    const QDate day(2024, 3, 1);
    EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(day, DiskPaths::memoFileName(1))));
    EXPECT_TRUE(root.exists(StorageTestKit::dayRelative(day, DiskPaths::memoFileName(2))));
    EXPECT_EQ(backupArchives(), 1) << "a backup archive was made before the import";

    tab->undoFlomoButton()->click();
    QMessageBox *confirm = box(QStringLiteral("确认撤销"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->informativeText().startsWith(QStringLiteral("将删除 2 条")))
        << confirm->informativeText().toStdString();
    press(confirm, QStringLiteral("撤销"));
    waitUntil(
        [&] {
            for (QMessageBox *shown : sheet->findChildren<QMessageBox *>())
                if (shown->isVisible() && shown->informativeText() == QStringLiteral("已将 2 条 flomo 导入笔记移入回收站"))
                    return true;
            return false;
        },
        "the undo reports the memos it moved");
    // New DayStore objects look at the root after the undo: the day is empty and the trash holds
    // 2, so the memos were moved, not erased.
    EXPECT_TRUE(DayStore(DiskPaths(root.path())).listMemos(day).isEmpty());
    EXPECT_EQ(DayStore(DiskPaths(root.path())).listTrash().size(), 2);
}

// A frozen root moves nothing: the result says how many memos stayed.
TEST_F(ImportTabEndToEndTest, UndoOnAFrozenRootNamesTheMemosThatStayed)
{
    using namespace FlomoExportFixture;
    const QString archive =
        ZipBuilder()
            .entry({"flomo/index.html",
                    page({memoHtml("2024-03-01 09:00", "<p>第一条</p>"), memoHtml("2024-03-02 10:00", "<p>第二条</p>")})
                        .toUtf8()})
            .writeTo(exports, "flomo.zip");
    ASSERT_NO_FATAL_FAILURE(showWindow());
    // Imports without the tab, as this test is about the undo. The import has to end before the
    // freeze below, so that there are two memos to undo.
    QFuture<QString> imported = app->importActions().importFlomo(archive);
    waitUntil([&] { return imported.isFinished(); }, "the import ends");
    ImportTab *tab = openImportTab();
    ASSERT_NE(tab, nullptr);
    DataWriteCoordinator::shared(root.path()).freeze();

    tab->undoFlomoButton()->click();
    QMessageBox *confirm = box(QStringLiteral("确认撤销"));
    ASSERT_NE(confirm, nullptr);
    press(confirm, QStringLiteral("撤销"));
    // 0 moved and 2 left add up to the two imported memos, which lie on two different days.
    waitUntil(
        [&] {
            for (QMessageBox *shown : sheet->findChildren<QMessageBox *>())
                if (shown->isVisible()
                    && shown->informativeText() == QStringLiteral("已将 0 条 flomo 导入笔记移入回收站，2 条未能移入回收站"))
                    return true;
            return false;
        },
        "the undo names the memos it could not move");
}
