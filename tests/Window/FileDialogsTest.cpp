#include "Core/Ui/AttachmentPicker.h"
#include "DesignSystem/DSFileDialog.h"
#include "Editor/Sharing/QtSaveFileChooser.h"
#include "Settings/DataSafetyTab.h"
#include "Settings/ImportTab.h"
#include "support/HomeOverride.h"
#include "support/LeasedFile.h"
#include "support/TempRoot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Presses Yes on every question a dialog asks while it lives, as the user whose random keys
// removed the data root did, and counts them.
class YesToEveryQuestion {
public:
    YesToEveryQuestion()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->isVisible() && box->button(QMessageBox::Yes)) {
                ++asked;
                box->button(QMessageBox::Yes)->click();
            }
        });
        m_timer.start(0);
    }

    int asked = 0;

private:
    QTimer m_timer;
};

// The file list the user sees: the list or the detail view, whichever shows.
QAbstractItemView *shownFileView(QFileDialog &dialog)
{
    for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>()) {
        if (qobject_cast<QFileSystemModel *>(view->model()) && !qobject_cast<QHeaderView *>(view) && view->isVisible())
            return view;
    }
    return nullptr;
}

// The ways a user can remove or rename what a file dialog shows, tried on the data root in
// the home the dialog opened in: its context menu, the Delete key (every question answered
// yes) and F2. The data root and its memo stay, under their names.
void expectNoRemovalOrRename(QFileDialog &dialog, const TempRoot &home)
{
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(home.path()).canonicalPath())
        << "the home, not the working folder";
    auto *files = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(files, nullptr);
    const QString root = QDir(home.path()).canonicalPath();
    QAbstractItemView *view = shownFileView(dialog);
    ASSERT_NE(view, nullptr);
    // The list is read on a thread of Qt's; the data root shows once it is.
    const QModelIndex dataRoot = files->index(root + QStringLiteral("/ZaveloData"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(files->index(root)) > 0 && view->visualRect(dataRoot).isValid(); }));

    // The menu runs a loop of its own: read from inside it, then closed.
    QStringList offered;
    bool menuShown = false;
    QTimer::singleShot(0, view, [&offered, &menuShown] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuShown = true;
        for (const QAction *action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                offered << action->text().remove(u'&');
        }
        menu->close();
    });
    const QPoint onDataRoot = view->visualRect(dataRoot).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onDataRoot, view->viewport()->mapToGlobal(onDataRoot));
    QCoreApplication::sendEvent(view->viewport(), &rightClick);
    ASSERT_TRUE(QTest::qWaitFor([&menuShown] { return menuShown; }));
    EXPECT_FALSE(offered.isEmpty()) << "the menu shows what it does offer";
    EXPECT_FALSE(offered.contains(QStringLiteral("Delete"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Rename"))) << offered.join(u',').toStdString();

    // The keys go to the list, in the dialog the menu has given the keyboard back to.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    view->setFocus();
    view->setCurrentIndex(dataRoot);
    {
        const YesToEveryQuestion yes;
        QTest::keyClick(view, Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_EQ(yes.asked, 0);
    }
    QTest::keyClick(view, Qt::Key_F2);
    const auto editors = view->viewport()->findChildren<QLineEdit *>();
    EXPECT_TRUE(std::none_of(editors.cbegin(), editors.cend(), [](const QLineEdit *editor) { return editor->isVisible(); }))
        << "no name edited in place";
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("ZaveloData/2026-05-26/001.md"))));
}

// The dialog's New Folder: a save makes the folder and has its name typed in place; a picker
// makes none.
void expectNewFolderOnlyForASave(QFileDialog &dialog, const TempRoot &home)
{
    auto *newFolder = dialog.findChild<QAbstractButton *>(QStringLiteral("newFolderButton"));
    ASSERT_NE(newFolder, nullptr);
    if (dialog.acceptMode() != QFileDialog::AcceptSave) {
        EXPECT_FALSE(newFolder->isEnabled());
        return;
    }
    newFolder->click();
    QLineEdit *name = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&dialog, &name] {
        name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return name && name->window() == &dialog && name->text() == QStringLiteral("New Folder");
    }));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("exports"));
    // The name is taken once the typing is over, after the key.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&home] { return QFileInfo(home.filePath(QStringLiteral("exports"))).isDir(); }));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("New Folder"))));
}

// The detail view's size, kind and date columns are wide enough for what the home's entries
// show in them.
void expectDetailsShownWhole(QFileDialog &dialog, const TempRoot &home)
{
    dialog.setViewMode(QFileDialog::Detail);
    auto *files = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(files, nullptr);
    const QModelIndex folder = files->index(QDir(home.path()).canonicalPath());
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(folder) > 0; }));
    QAbstractItemView *shown = shownFileView(dialog);
    auto *details = qobject_cast<QTreeView *>(shown);
    ASSERT_NE(details, nullptr);
    for (int column = 1; column <= 3; ++column) {
        EXPECT_LE(shown->sizeHintForColumn(column), details->header()->sectionSize(column))
            << files->headerData(column, Qt::Horizontal).toString().toStdString();
    }
}

} // namespace

// Every file dialog the application opens, opened through the code that opens it, in a home
// holding the data root: each opens in the home and offers no way to remove or rename what it
// shows, while the save panel still makes a new folder. A dialog that runs its own loop is
// looked at from inside it; each is cancelled then.
TEST(FileDialogsTest, NoneOpensOutsideTheHomeOrRemovesOrRenamesAnything)
{
    TempRoot home;
    const HomeOverride homeOverride(home.path());
    home.write(QStringLiteral("ZaveloData/2026-05-26/001.md"), QByteArray("memo"));
    home.write(QStringLiteral("note.txt"), QByteArray("note"));
    home.write(QStringLiteral("archive.zip"), QByteArray(1000, 'z'));
    QtSaveFileChooser saveChooser;
    const struct {
        const char *name;
        std::function<void(QWidget *window)> open;
    } dialogs[] = {
        {"the attachment picker", [](QWidget *window) { AttachmentPicker::showPicker(false, window); }},
        {"the flomo import's picker", [](QWidget *window) { ImportTab::pickFlomoExport(window, [](const QString &) {}); }},
        {"the backup archive's picker", [](QWidget *window) { DataSafetyTab::pickBackupArchive(window); }},
        {"the save panel",
         [&saveChooser](QWidget *window) {
             saveChooser.choose(window, {QStringLiteral("导出"), QStringLiteral("Markdown (*.md)"), QStringLiteral("a.md"), QStringLiteral("md")},
                                [](std::optional<SaveTarget>) {});
         }},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.name);
        QWidget window;
        window.resize(900, 700);
        window.show();
        bool looked = false;
        QTimer::singleShot(0, &window, [&window, &home, &looked] {
            looked = true;
            QFileDialog *dialog = window.findChild<QFileDialog *>();
            ASSERT_NE(dialog, nullptr);
            expectNoRemovalOrRename(*dialog, home);
            expectNewFolderOnlyForASave(*dialog, home);
            expectDetailsShownWhole(*dialog, home);
            dialog->reject();
        });
        d.open(&window);
        EXPECT_TRUE(QTest::qWaitFor([&looked] { return looked; }));
    }
}

// A file dialog reads no file to list a folder, whether it opens there or the folder is typed
// into its name field: a file whose read never returns (a kernel log, a file of a hung network
// mount) would stop the event loop for good. The detail view still names each file's kind,
// from its name.
TEST(FileDialogsTest, ListsAFolderWithoutReadingItsFiles)
{
    TempRoot elsewhere;
    TempRoot folder;
    folder.write(QStringLiteral("周记.md"), QByteArray("# 周记"));
    const QString listed = QDir(folder.path()).canonicalPath();
    const struct {
        const char *name;
        DSFileDialog::Purpose purpose;
        QString opensIn;
        QString typed;
    } cases[] = {
        {"a picker opened in the folder", DSFileDialog::Purpose::open, listed, QString()},
        {"a save panel with the folder typed into its name field", DSFileDialog::Purpose::save, elsewhere.path(),
         listed + u'/'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // No name tells this file's kind: only its first bytes would.
        const LeasedFile log(folder.filePath(QStringLiteral("kmsg")), QByteArray("<6>a line of the kernel's log\n"));
        ASSERT_TRUE(log.isLeased()) << "the temporary folder's file system takes no lease";
        DSFileDialog dialog(c.purpose, QStringLiteral("选择"), nullptr, c.opensIn);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        if (!c.typed.isEmpty()) {
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, c.typed);
        }
        auto *files = dialog.findChild<QFileSystemModel *>();
        ASSERT_NE(files, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->rowCount(files->index(listed)) == 2; }));
        // Painted in the detail view, with each file's icon and kind.
        dialog.setDirectory(listed);
        dialog.grab();

        EXPECT_FALSE(log.wasOpened());
        const QModelIndex memo = files->index(listed + QStringLiteral("/周记.md"), 2);
        EXPECT_EQ(files->data(memo).toString(),
                  QMimeDatabase().mimeTypeForName(QStringLiteral("text/markdown")).comment());
    }
}
