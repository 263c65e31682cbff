/*
 * Opens a save dialog without blocking and turns its end into one call of `done`, with a target or
 * nullopt. The folder of the last file reported as saved lives in a string shared with the
 * targets, and the next dialog starts there. shared() gives the installed chooser or the built-in
 * one.
 */
#include "Editor/Sharing/QtSaveFileChooser.h"

#include "DesignSystem/DSFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace {
SaveFileChooser *installedChooser = nullptr;
}

SaveFileChooser &SaveFileChooser::shared()
{
    static QtSaveFileChooser qtChooser;
    return installedChooser ? *installedChooser : qtChooser;
}

SaveFileChooser *SaveFileChooser::setShared(SaveFileChooser *chooser)
{
    return std::exchange(installedChooser, chooser);
}

void QtSaveFileChooser::choose(QWidget *window, const SaveFileRequest &request,
                               std::function<void(std::optional<SaveTarget> target)> done)
{
    auto *dialog = new DSFileDialog(DSFileDialog::Purpose::save, request.title, window, startFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Without a window there is nothing to attach to, so the dialog blocks the whole application's
    // windows.
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (!request.nameFilter.isEmpty())
        dialog->setNameFilter(request.nameFilter);
    if (!request.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.defaultSuffix);
    dialog->selectFile(request.proposedName);

    // finished() comes once, for both answers; the shared state keeps `done` single-use.
    auto answer = std::make_shared<std::function<void(std::optional<SaveTarget>)>>(std::move(done));
    // Captures the shared string, not the chooser, so an answer still works after the chooser is
    // gone.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer, lastFolder = m_lastFolder](int result) {
        if (!*answer)
            return;
        // Emptied before the call, so a repeated signal finds nothing to call.
        auto callback = std::exchange(*answer, nullptr);
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) {
            // For "/tmp/notes/may.md" the remembered folder is "/tmp/notes".
            const QString path = files.constFirst();
            // Remembered once the file is there: a folder the write failed in is not offered again.
            callback(SaveTarget(path, [lastFolder, folder = QFileInfo(path).absolutePath()] { *lastFolder = folder; }));
        } else {
            callback(std::nullopt);
        }
    });
    dialog->open();
}

QString QtSaveFileChooser::startFolder() const
{
    return m_lastFolder->isEmpty() ? QDir::homePath() : *m_lastFolder;
}
