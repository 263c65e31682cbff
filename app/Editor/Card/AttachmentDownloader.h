#pragma once

#include "Editor/Card/MemoCardInputs.h"
#include "Editor/Sharing/SaveFileChooser.h"

#include <QObject>
#include <QString>

class QWidget;

// Saves a copy of one of a card's attachments where the user chooses. The copy streams on
// the worker pool into a temporary file beside the chosen path, which is renamed over it
// only when complete; the stored file is only read. Failures go to the card's onError:
// "附件不存在：" + name for a missing file (or a name that could lead out of the day
// folder), "下载失败：" + reason when reading or writing fails. Main thread.
class AttachmentDownloader : public QObject {
    Q_OBJECT
public:
    // `chooser` (the process-wide one when null) must outlive the downloads.
    explicit AttachmentDownloader(SaveFileChooser *chooser = nullptr, QObject *parent = nullptr);

    // `window` is the one the save panel is modal to.
    void download(const MemoCardInputs &inputs, const QString &storedName, QWidget *window);

    // The panel's title, proposed name and type for a stored attachment of `memo`.
    static SaveFileRequest saveRequest(const Memo &memo, const QString &storedName);

    // Copies `from` to `to` through a temporary file in `to`'s folder, replacing `to` only
    // when the whole copy is written. Throws FileError. Any thread.
    static void copyReplacing(const QString &from, const QString &to);

Q_SIGNALS:
    // A copy ended (written or failed); for whoever waits on it.
    void finished();

private:
    SaveFileChooser *m_chooser;
};
