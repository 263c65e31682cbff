/*
 * Drives the import tab with clicks and key presses and checks its buttons, progress lines and
 * alerts at each stage of an import, a removal and an undo. The services are held, so a test can
 * look at the tab while work is under way and then end it with settle(). By default open() swaps
 * the file picker and the alerts for recorders, whose callbacks the test calls as the user's
 * reply. The order within a test matters: a click, then the preview or the count, then the answer,
 * then the result, because each stage provides the callback or the running work that the next one
 * uses.
 */
#include "DesignSystem/DSSpinner.h"
#include "Settings/ImportTabFixture.h"
#include "Settings/SettingsBlocks.h"
#include "support/QtTestPrinters.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The import tab as the sheet registers it, over held services; its alerts and the file
// picker are recorded and answered by the test.
class ImportTabTest : public ImportTabFixture {
protected:
    // One alert the tab asked for, together with the callback for the reply: true stands for its
    // action button, false for cancelling.
    struct Shown {
        ImportTab::Alert alert;
        std::function<void(bool)> answer;
    };

    ImportTab &open(bool recordDialogs = true)
    {
        ImportTab::Services services{runServices(), undoServices(), {}};
        if (recordDialogs) {
            // The recorders keep the callback and return at once, so the flow stands still until
            // the test calls it.
            services.pickFile = [this](QWidget *, std::function<void(const QString &)> chosen) {
                pick = std::move(chosen);
            };
            services.present = [this](QWidget *, const ImportTab::Alert &alert, std::function<void(bool)> answer) {
                alerts.append({alert, std::move(answer)});
            };
        }
        ImportTab *tab = openInSheet(services);
        EXPECT_TRUE(tab);
        return *tab;
    }

    std::function<void(const QString &)> pick;
    QList<Shown> alerts;
};

TEST_F(ImportTabTest, FlomoFileGoesThroughThePreviewAlertToTheResult)
{
    ImportTab &tab = open();
    tab.chooseFileButton()->click();
    ASSERT_TRUE(pick);
    // Handing over a path starts the preview, which waits for runPreviews(); the checks in between
    // therefore see the tab busy.
    pick("/exports/flomo.zip");
    EXPECT_FALSE(tab.chooseFileButton()->isEnabled());
    EXPECT_TRUE(tab.flomoProgress()->isVisible());
    EXPECT_EQ(tab.flomoProgress()->text(), "预览中...");
    runPreviews();
    EXPECT_TRUE(tab.chooseFileButton()->isEnabled());
    EXPECT_FALSE(tab.flomoProgress()->isVisible());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].alert.title, "导入预演");
    EXPECT_TRUE(alerts[0].alert.text.startsWith("来源：flomo.zip"));
    EXPECT_EQ(alerts[0].alert.actionTitle, "开始导入");
    EXPECT_EQ(alerts[0].alert.actionRole, QMessageBox::AcceptRole);

    alerts[0].answer(true);
    // The import says it imports; the flomo undo stays usable.
    EXPECT_TRUE(tab.flomoProgress()->isVisible());
    EXPECT_EQ(tab.flomoProgress()->text(), "导入中...");
    EXPECT_FALSE(tab.chooseFileButton()->isEnabled());
    EXPECT_TRUE(tab.undoFlomoButton()->isEnabled());
    EXPECT_TRUE(tab.undoNotesButton()->isEnabled());
    settle(flomoImport, QStringLiteral("✅ 导入成功！共导入 2 条笔记，涉及 1 天。"));
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].alert.title, "导入结果");
    EXPECT_EQ(alerts[1].alert.text, "✅ 导入成功！共导入 2 条笔记，涉及 1 天。");
    // An alert without an action title has nothing to confirm; the default message box then shows
    // a single closing button, as the last test checks.
    EXPECT_TRUE(alerts[1].alert.actionTitle.isEmpty());
    EXPECT_FALSE(tab.flomoProgress()->isVisible());
}

TEST_F(ImportTabTest, NotesFolderFieldEditsTheDefaultAndBlanksDisableTheImport)
{
    ImportTab &tab = open();
    EXPECT_EQ(tab.notesFolderField()->text(), "zavelo同步版");
    EXPECT_EQ(tab.notesFolderField()->width(), 220);
    // With the text selected, the two blanks replace the default name. They are stored as typed
    // but do not count as a name, so the import is disabled; typing "diary" after them gives "
    // diary", which enables it and later reaches the preview with its blanks intact.
    tab.notesFolderField()->selectAll();
    QTest::keyClicks(tab.notesFolderField(), "  ");
    EXPECT_EQ(ImportRunModel::notesFolder(), "  ");
    EXPECT_FALSE(tab.importNotesButton()->isEnabled());
    QTest::keyClicks(tab.notesFolderField(), "diary");
    EXPECT_TRUE(tab.importNotesButton()->isEnabled());

    tab.importNotesButton()->click();
    // The preview: a spinner without text; the Notes undo waits, the flomo one does not.
    EXPECT_TRUE(tab.notesSpinner()->isVisible());
    EXPECT_EQ(tab.notesProgress()->text(), "");
    EXPECT_FALSE(tab.undoNotesButton()->isEnabled());
    EXPECT_FALSE(tab.notesFolderField()->isEnabled());
    EXPECT_TRUE(tab.undoFlomoButton()->isEnabled());
    runPreviews();
    EXPECT_EQ(previewedFolders, QStringList{"  diary"});
    ASSERT_EQ(alerts.size(), 1);
    alerts[0].answer(true);
    // Between the confirmation and the first progress report the tab shows a text of its own;
    // notesProgress() then replaces it.
    EXPECT_EQ(tab.notesProgress()->text(), "准备中...");
    notesProgress("正在备份…");
    EXPECT_EQ(tab.notesProgress()->text(), "正在备份…");
    // The removal is locked while a Notes import runs. The reverse does not hold: the removal test
    // finds the import button enabled during a removal.
    EXPECT_FALSE(tab.clearNotesButton()->isEnabled());
    settle(notesImport, QStringLiteral("没有找到备忘录笔记。"));
    EXPECT_FALSE(tab.notesSpinner()->isVisible());
    EXPECT_TRUE(tab.undoNotesButton()->isEnabled());
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].alert.text, "没有找到备忘录笔记。");
}

TEST_F(ImportTabTest, RemovalIsConfirmedAndLeavesTheNotesUndoEnabled)
{
    ImportTab &tab = open();
    tab.clearNotesButton()->click();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].alert.title, "彻底删除所有已导入备忘录？");
    EXPECT_EQ(alerts[0].alert.text, "将物理删除所有带导入标记的备忘录笔记，不进回收站、无法恢复（删前会自动备份）。");
    EXPECT_EQ(alerts[0].alert.actionTitle, "彻底删除");
    EXPECT_EQ(alerts[0].alert.actionRole, QMessageBox::DestructiveRole);
    // Declining must not reach the service, so clearing is still unset afterwards.
    alerts[0].answer(false);
    EXPECT_FALSE(clearing);

    tab.clearNotesButton()->click();
    // The declined alert stays in the list at index 0, so the second confirmation is at index 1.
    alerts[1].answer(true);
    EXPECT_TRUE(tab.clearProgress()->isVisible());
    EXPECT_EQ(tab.clearProgress()->text(), "删除中，请稍候...");
    EXPECT_FALSE(tab.clearNotesButton()->isEnabled());
    EXPECT_FALSE(tab.notesFolderField()->isEnabled());
    EXPECT_TRUE(tab.undoNotesButton()->isEnabled());
    EXPECT_TRUE(tab.importNotesButton()->isEnabled());
    settle(clearing, QStringLiteral("已彻底删除 3 条已导入的备忘录笔记。"));
    EXPECT_FALSE(tab.clearProgress()->isVisible());
    EXPECT_EQ(alerts.last().alert.text, "已彻底删除 3 条已导入的备忘录笔记。");
}

TEST_F(ImportTabTest, NotesUndoAwaitsItsCountThenConfirmsAnEmptyBatch)
{
    ImportTab &tab = open();
    // The undo first asks how many notes it would remove. Its button is off until that count
    // arrives, and the confirmation opens only then.
    tab.undoNotesButton()->click();
    EXPECT_FALSE(tab.undoNotesButton()->isEnabled());
    settle(count, 0);
    EXPECT_TRUE(tab.undoNotesButton()->isEnabled());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].alert.title, "确认撤销备忘录导入");
    EXPECT_EQ(alerts[0].alert.text, "没有找到可撤销的备忘录导入批次。");
    EXPECT_EQ(alerts[0].alert.actionTitle, "撤销");
    EXPECT_EQ(alerts[0].alert.actionRole, QMessageBox::DestructiveRole);
    // A count of 0 does not end the flow: the alert still offers the destructive action, and
    // confirming it runs the undo, whose empty outcome has a message of its own.
    alerts[0].answer(true);
    settle(undo, ImportUndoManager::Outcome{0, 0});
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].alert.text, "没有找到可撤销的备忘录导入批次");
}

TEST_F(ImportTabTest, DedaoCardSitsBetweenFlomoAndNotesAndItsEditsRestartTheSave)
{
    ImportTab &tab = open();
    auto *card = qobject_cast<DedaoSyncSection *>(tab.dedaoCard());
    ASSERT_TRUE(card);
    // Positions are mapped to the scroll area's content widget, so widgets nested at different
    // depths compare in one coordinate system, whatever the scroll position.
    const auto top = [&tab](QWidget *widget) { return widget->mapTo(tab.widget(), QPoint()).y(); };
    EXPECT_LT(top(tab.chooseFileButton()), top(card));
    EXPECT_LT(top(card), top(tab.notesFolderField()));

    // The edits come at 0 ms and 400 ms, and the second restarts the wait. At 800 ms, 400 ms after
    // it, nothing is saved yet; at 900 ms the full 500 ms have passed and one save covers both
    // fields.
    QTest::keyClicks(card->clientIdField(), "c");
    clock.advance(std::chrono::milliseconds(400));
    QTest::keyClicks(card->apiKeyField(), "k");
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(saves, 0);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored.dedaoConfig.clientId, "c");
    EXPECT_EQ(stored.dedaoConfig.apiKey, "k");
}

// The dialogs the tab opens without a test's stand-ins: window-modal, never a modal loop.
TEST_F(ImportTabTest, DefaultPickerAndAlertsAreWindowModal)
{
    ImportTab &tab = open(false);
    tab.chooseFileButton()->click();
    auto *dialog = sheet->findChild<QFileDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "选择 flomo 导出的 HTML 或 ZIP 文件");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->nameFilters(), QStringList({"flomo 导出 (*.html *.htm *.zip)"})) << "pages and archives together";
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->reject();

    tab.undoFlomoButton()->click();
    settle(count, 0);
    auto *box = sheet->findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    // The title is the alert's bold first line, the text below it.
    EXPECT_EQ(box->text(), "确认撤销");
    EXPECT_EQ(box->informativeText(), "将删除 0 条从 flomo 导入的笔记，可在回收站中恢复。");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    QList<QAbstractButton *> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 2);
    QAbstractButton *cancel = nullptr;
    QAbstractButton *confirm = nullptr;
    // The buttons are told apart by role because their order depends on the platform. The one with
    // the reject role is cancel and the other is confirm; if both fell on the same side, one
    // pointer would stay null and the assertion below would stop the test.
    for (QAbstractButton *button : buttons)
        (box->buttonRole(button) == QMessageBox::RejectRole ? cancel : confirm) = button;
    ASSERT_TRUE(cancel && confirm);
    EXPECT_EQ(cancel->text(), "取消");
    EXPECT_EQ(confirm->text(), "撤销");
    EXPECT_EQ(box->buttonRole(confirm), QMessageBox::DestructiveRole);
    confirm->click();
    ASSERT_TRUE(undo);
    settle(undo, ImportUndoManager::Outcome{0, 0});
    QMessageBox *result = nullptr;
    // The sheet can hold more than one message box by now, so the result is picked by its title
    // line instead of taking the first child found.
    for (QMessageBox *shown : sheet->findChildren<QMessageBox *>())
        if (shown->text() == "导入结果")
            result = shown;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->informativeText(), "已将 0 条 flomo 导入笔记移入回收站");
    ASSERT_EQ(result->buttons().size(), 1);
    EXPECT_EQ(result->buttons().first()->text(), "确定");
}

} // namespace
