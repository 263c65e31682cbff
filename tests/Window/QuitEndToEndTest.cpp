#include "Shell/ApplicationQuit.h"
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/TerminationSignalHandler.h"
#include "Settings/BackupRestoreModel.h"
#include "Settings/SettingsModel.h"
#include "Window/MainWindow.h"
#include "WindowEndToEndFixture.h"
#include "support/MessageBoxAnswer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <csignal>

namespace {

// The real window after a restore from a backup of its own root: writes are frozen, the
// settings sheet stays open and refuses to close, and "导入完成" offers only "退出 Zavelo".
class QuitEndToEndTest : public WindowEndToEndTest {
protected:
    static QMessageBox *visibleBox(const QString &title)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && box->windowTitle() == title)
                return box;
        }
        return nullptr;
    }

    // Runs the application's event loop with `quit` as its first event; its exit code, 0 when
    // the loop was ended by a quit and 1 when nothing ended it.
    static int runAndQuitBy(const std::function<void()> &quit)
    {
        QTimer::singleShot(0, qApp, quit);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        watchdog.start(10000);
        return QApplication::exec();
    }
};

} // namespace

TEST_F(QuitEndToEndTest, AfterASuccessfulRestoreEveryWayOfQuittingEndsTheApplication)
{
    StorageTestKit::put(root, QDate(2024, 5, 10), StorageTestKit::memo(1, "备份前的笔记"));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    app->backupManager().backup();
    const QList<BackupFile> archives = app->backupManager().listBackups();
    ASSERT_EQ(archives.size(), 1);

    SettingsSheet *sheet = openSettingsSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->model().selectTab(SettingsTab::dataSafety);
    auto *backups = sheet->findChild<BackupRestoreModel *>();
    ASSERT_NE(backups, nullptr);
    backups->chooseArchive(app->backupManager().backupsDir() + QLatin1Char('/') + archives.first().name);
    QMessageBox *confirmation = nullptr;
    waitUntil([&] { return (confirmation = visibleBox(QStringLiteral("确认导入备份"))) != nullptr; },
              "the confirmation");
    answerMessageBox(confirmation, QStringLiteral("确认导入"));
    QMessageBox *restored = nullptr;
    waitUntil([&] { return (restored = visibleBox(QStringLiteral("导入完成"))) != nullptr; }, "the restore's end");
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(backups->isRestoring()) << "a finished restore keeps the sheet from closing";

    QAction *menuQuit = nullptr;
    for (QAction *action : window().findChildren<QAction *>())
        if (action->text() == MainWindow::quitTitle)
            menuQuit = action;
    ASSERT_NE(menuQuit, nullptr);
    EXPECT_EQ(menuQuit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // The restore is told once its alert is answered, and by the end of the process that
    // quit through the alert: the restore's lock beside the root is gone then. Any other quit
    // leaves it, and the next start tells the restore instead.
    const QDir beside = QFileInfo(root.path()).dir();
    const auto untold = [&] {
        return !beside.entryList({QStringLiteral(".zavelo-staging-*.lock")}, QDir::Files | QDir::Hidden).isEmpty();
    };
    const TerminationSignalHandler termination;
    QObject::connect(&termination, &TerminationSignalHandler::requested, &termination, &ApplicationQuit::request);
    const struct {
        const char *name;
        std::function<void()> quit;
        bool answersTheAlert;
    } ways[] = {
        {"the menu's 退出 Zavelo (Ctrl+Q)", [&] { menuQuit->trigger(); }, false},
        {"SIGTERM", [] { ::raise(SIGTERM); }, false},
        {"退出 Zavelo in the restore's result", [&] { answerMessageBox(restored, QStringLiteral("退出 Zavelo")); },
         true},
    };
    for (const auto &way : ways) {
        EXPECT_EQ(runAndQuitBy(way.quit), 0) << way.name;
        // What the application's end waits for.
        Background::waitForDone();
        EXPECT_EQ(untold(), !way.answersTheAlert) << way.name;
    }
}
