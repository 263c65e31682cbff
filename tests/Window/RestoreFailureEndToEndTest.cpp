#include "Settings/BackupRestoreModel.h"
#include "Settings/SettingsModel.h"
#include "Window/DataMaintenanceController.h"
#include "Window/MainWindow.h"
#include "WindowEndToEndFixture.h"
#include "support/MessageBoxAnswer.h"

#include <QFile>
#include <QMessageBox>

namespace {

QMessageBox *restoreFlowAlert(const QString &title)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

// A restore whose safety backup fails: the window leaves the data maintenance (and reruns
// the start-up jobs, whose automatic backup would fail the same way and say so in an alert
// of its own) only once the user has read why the restore stopped.
TEST_F(WindowEndToEndTest, AFailedRestoresReasonComesFirstAndTheWindowResumesAfterIt)
{
    StorageTestKit::put(root, QDate(2024, 5, 10), StorageTestKit::memo(1, "备份前的笔记"));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    app->backupManager().backup();
    TempRoot elsewhere;
    const QString archive = elsewhere.filePath(QStringLiteral("chosen.zip"));
    ASSERT_TRUE(QFile::copy(app->backupManager().backupsDir() + QLatin1Char('/') + app->backupManager().listBackups().first().name, archive));
    // No backup can be made any more: the safety backup before the restore fails.
    ASSERT_TRUE(QDir(app->backupManager().backupsDir()).removeRecursively());
    root.write(QStringLiteral(".backups"), QByteArrayLiteral("no folder"));

    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->model().selectTab(SettingsTab::dataSafety);
    auto *backups = sheet->findChild<BackupRestoreModel *>();
    ASSERT_NE(backups, nullptr);
    backups->chooseArchive(archive);
    QMessageBox *confirmation = nullptr;
    waitUntil([&] { return (confirmation = restoreFlowAlert(QStringLiteral("确认导入备份"))) != nullptr; }, "the confirmation");
    answerMessageBox(confirmation, QStringLiteral("确认导入"));

    QMessageBox *reason = nullptr;
    waitUntil([&] { return (reason = restoreFlowAlert(QStringLiteral("备份结果"))) != nullptr; }, "the restore's reason");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(reason->informativeText().startsWith(QStringLiteral("导入失败："))) << reason->informativeText().toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().maintenance().isActive()) << "the start-up jobs wait until the reason is read";
    EXPECT_EQ(restoreFlowAlert(QStringLiteral("出错了")), nullptr);

    answerMessageBox(reason, QStringLiteral("确定"));
    waitUntil([&] { return !window().maintenance().isActive(); }, "the window resumes");
    EXPECT_FALSE(backups->isRestoring());
}

} // namespace
