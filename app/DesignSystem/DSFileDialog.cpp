#include "DesignSystem/DSFileDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeySequence>
#include <QShortcut>

DSFileDialog::DSFileDialog(Purpose purpose, const QString &title, QWidget *parent, const QString &folder)
    : QFileDialog(parent, title)
{
    // A desktop's own dialog offers to delete and rename too, beyond this dialog's reach.
    setOption(DontUseNativeDialog);
    setAcceptMode(purpose == Purpose::save ? AcceptSave : AcceptOpen);
    // A save's list stays writable for the folder it may make; what it shows is kept below.
    setOption(ReadOnly, purpose == Purpose::open);
    setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
    leaveFilesAsTheyAre();
}

void DSFileDialog::leaveFilesAsTheyAre()
{
    // The menu's Rename and Delete, hidden rather than greyed.
    for (const char *name : {"qt_rename_action", "qt_delete_action"}) {
        if (auto *action = findChild<QAction *>(QLatin1String(name)))
            action->setVisible(false);
    }
    const QList<QKeySequence> deleteKeys = QKeySequence::keyBindings(QKeySequence::Delete);
    for (QShortcut *shortcut : findChildren<QShortcut *>()) {
        for (const QKeySequence &key : shortcut->keys()) {
            if (deleteKeys.contains(key))
                shortcut->setEnabled(false);
        }
    }
    // The list and detail views of the files; the places beside them list bookmarks only. A
    // name edited in place renames its file, a file dropped on a folder moves there, and one
    // dragged out may be taken as a move by the program it is dropped on. A new folder still
    // gets its name, which the dialog asks for through the view itself.
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
        if (qobject_cast<QFileSystemModel *>(view->model()) && !qobject_cast<QHeaderView *>(view)) {
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->setDragDropMode(QAbstractItemView::NoDragDrop);
        }
    }
}
