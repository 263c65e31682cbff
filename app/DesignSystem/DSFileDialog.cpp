#include "DesignSystem/DSFileDialog.h"

#include "DesignSystem/DSNameOnlyIconProvider.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeySequence>
#include <QLocale>
#include <QShortcut>
#include <QSplitter>
#include <QTreeView>

DSFileDialog::DSFileDialog(Purpose purpose, const QString &title, QWidget *parent, const QString &folder)
    : QFileDialog(parent, title)
{
    // A desktop's own dialog offers to delete and rename too, beyond this dialog's reach.
    setOption(DontUseNativeDialog);
    setAcceptMode(purpose == Purpose::save ? AcceptSave : AcceptOpen);
    // A save's list stays writable for the folder it may make; what it shows is kept below.
    setOption(ReadOnly, purpose == Purpose::open);
    setIconProvider(&nameOnlyIcons());
    setDirectory(folder.isEmpty() ? QDir::homePath() : folder);
    leaveFilesAsTheyAre();
    giveTheDetailsRoom();
}

DSNameOnlyIconProvider &DSFileDialog::nameOnlyIcons()
{
    // One for every dialog, for the life of the process: a dialog's list asks its provider
    // until the list is deleted, after the dialog's own members are gone.
    static DSNameOnlyIconProvider provider;
    return provider;
}

void DSFileDialog::giveTheDetailsRoom()
{
    // Qt's own size and columns are measured for short English texts: a size in bytes, a
    // file's kind, a date and the places beside the files came out cut short.
    resize(sizeHint().expandedTo(QSize(860, 520)));
    const QFontMetrics metrics(font());
    const int padding = metrics.horizontalAdvance(QStringLiteral("MM"));
    const QString longestDate =
        QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    for (QTreeView *view : findChildren<QTreeView *>()) {
        if (!qobject_cast<QFileSystemModel *>(view->model()))
            continue;
        QHeaderView *header = view->header();
        header->resizeSection(0, metrics.horizontalAdvance(QString(32, u'w')));
        header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("1023 bytes")) + padding);
        header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Microsoft Word document")) + padding);
        header->resizeSection(3, metrics.horizontalAdvance(longestDate) + padding);
    }
    if (auto *splitter = findChild<QSplitter *>(QStringLiteral("splitter")); splitter && splitter->count() == 2) {
        const int places = metrics.horizontalAdvance(QString(12, u'w'));
        splitter->setSizes({places, width() - places});
    }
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
