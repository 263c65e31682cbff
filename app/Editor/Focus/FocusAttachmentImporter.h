#pragma once

#include "Core/Storage/AttachmentManager.h"
#include "Editor/TextViews/PastedImageAttachment.h"
#include "Editor/ViewModel/UnsavedAttachmentCopies.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Copies files into the day folder off the main thread, one batch after another in the
// order they were asked for; each copy runs on the data root's write queue. Pasted image
// bytes first go to a temporary file, removed again whatever the outcome. Every file copied
// joins the edit's unsaved copies as it lands.
//
// Going away waits for nothing: the copy under way stops between two pieces and leaves
// nothing behind, and the batches still waiting copy nothing. Main thread only.
class FocusAttachmentImporter {
public:
    // One file's outcome: the stored name, or why the bytes of a pasted image could not
    // be written, or why the copy failed (a folder, pipe, device or socket is refused, never
    // opened).
    struct Outcome {
        std::optional<AttachmentManager::ImportResult> imported;
        std::optional<QString> writeError;
        std::optional<QString> importError;
    };

    FocusAttachmentImporter(AttachmentManager manager, QString rootPath, QDate day, UnsavedAttachmentCopies copies);
    ~FocusAttachmentImporter();
    FocusAttachmentImporter(const FocusAttachmentImporter &) = delete;
    FocusAttachmentImporter &operator=(const FocusAttachmentImporter &) = delete;

    QFuture<QList<Outcome>> importFiles(const QStringList &filePaths);
    QFuture<QList<Outcome>> importPastedImages(const QList<PastedImageAttachment> &images);

    // "zavelo-paste-" + a new UUID + "." + the extension, in the temporary folder.
    static QString pastedImageTempPath(const QString &fileExtension);

private:
    // What the batches work with: theirs for as long as they run, the importer gone or not.
    struct Shared;

    QFuture<QList<Outcome>> landing(QFuture<QList<Outcome>> batch);

    std::shared_ptr<Shared> m_shared;
    UnsavedAttachmentCopies m_copies;
};
