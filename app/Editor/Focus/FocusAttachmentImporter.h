#pragma once

#include "Core/Concurrency/SerialQueue.h"
#include "Core/Storage/AttachmentManager.h"
#include "Editor/TextViews/PastedImageAttachment.h"
#include "Editor/ViewModel/UnsavedAttachmentCopies.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

// Copies files into the day folder off the main thread, one batch after another in the
// order they were asked for; each copy runs on the data root's write queue. Pasted image
// bytes first go to a temporary file, removed again whatever the outcome. Every file copied
// joins the edit's unsaved copies as it lands.
class FocusAttachmentImporter {
public:
    // One file's outcome: the stored name, or why the bytes of a pasted image could not
    // be written (a failed copy itself is left out silently and gives neither).
    struct Outcome {
        std::optional<AttachmentManager::ImportResult> imported;
        std::optional<QString> writeError;
        std::optional<QString> importError;
    };

    FocusAttachmentImporter(AttachmentManager manager, QString rootPath, QDate day, UnsavedAttachmentCopies copies);

    QFuture<QList<Outcome>> importFiles(const QStringList &filePaths);
    QFuture<QList<Outcome>> importPastedImages(const QList<PastedImageAttachment> &images);

    // "zavelo-paste-" + a new UUID + "." + the extension, in the temporary folder.
    static QString pastedImageTempPath(const QString &fileExtension);

private:
    Outcome importOne(const QString &sourcePath) const;
    Outcome importPasted(const PastedImageAttachment &image) const;
    QFuture<QList<Outcome>> landing(QFuture<QList<Outcome>> batch);

    AttachmentManager m_manager;
    QString m_rootPath;
    QDate m_day;
    UnsavedAttachmentCopies m_copies;
    SerialQueue m_queue;
};
