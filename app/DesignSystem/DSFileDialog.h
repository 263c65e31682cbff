#pragma once

#include <QFileDialog>

class DSNameOnlyIconProvider;

// The one file dialog of the application, to choose files to open or a name to save under:
// Qt's own on every desktop, made so that nothing in it deletes, renames or moves a file or
// folder it shows (no such item in its menu, no Delete key, no name edited in place, no drag
// in or out), while a save can still make a new folder and name it. It opens in the folder
// given, else in the user's home, never in the process's working folder, which the user never
// chose. It reads no file to list a folder or complete a typed name: each file's kind and icon
// come from its name (DSNameOnlyIconProvider). Answered like any QFileDialog (exec(), open(),
// selectedFiles()).
class DSFileDialog : public QFileDialog {
    Q_OBJECT
public:
    enum class Purpose { open, save };

    DSFileDialog(Purpose purpose, const QString &title, QWidget *parent = nullptr, const QString &folder = {});

private:
    static DSNameOnlyIconProvider &nameOnlyIcons();
    void leaveFilesAsTheyAre();
    void giveTheDetailsRoom();
};
