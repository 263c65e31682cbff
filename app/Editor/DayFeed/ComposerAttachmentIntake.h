#pragma once

#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/TextViews/PastedImageAttachment.h"

#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

class QMimeData;
class QWidget;
class WorkExecutor;

// Brings files into the composer as pending attachments: pasted pictures, files chosen in
// the open dialog and drops. Each file is copied into the data root, into the day of the
// memo being edited, else today, on a background thread (the root's write queue may be
// held by a backup), one after another, and adopted as it is stored, unless the edit it
// was added to has gone meanwhile (ComposerModel::copyAttachmentsIn()); picture bytes are
// written (and dropped pictures decoded and encoded as PNG) on the worker pool, as
// temporary files inside a private folder that are deleted once imported. Only local files
// are taken.
class ComposerAttachmentIntake : public QObject {
    Q_OBJECT
public:
    using FilePicker = std::function<QList<QUrl>(QWidget *parent)>;

    explicit ComposerAttachmentIntake(ComposerModel &model, WorkExecutor &executor, FilePicker picker = {},
                                      QObject *parent = nullptr);
    ~ComposerAttachmentIntake() override;

    // The editor's pasted pictures, in order. Pictures taken: "已粘贴 N 张图片" and the
    // draft written at once.
    void importPastedImages(const QList<PastedImageAttachment> &images);
    // The open dialog over `parent` (the attach button and the add tile).
    void showAttachPicker(QWidget *parent);
    // Local files, or picture data; anything else is ignored but the drop still counts as
    // taken.
    static bool acceptsDrop(const QMimeData &mime);
    void handleDrop(const QMimeData &mime);

    // Where the temporary files go.
    QString temporaryFolder() const { return m_temporary.path(); }

Q_SIGNALS:
    // A paste or drop finished its background parts and was imported.
    void pasteFinished();
    void dropFinished();

private:
    struct WrittenPicture;
    struct Import {
        QString path;
        bool isTemporary = false; // deleted once imported
    };
    void importWrittenPictures(const QList<PastedImageAttachment> &images, const QList<WrittenPicture> &written,
                               const ComposerModel::CopyTarget &target);
    // Imports the files one after another for `target`, what the composer held when they
    // were added, each adopted once stored while the composer takes copies for it; `done`
    // then gets how many were taken, and the temporary ones are deleted.
    void importAll(const QList<Import> &imports, const ComposerModel::CopyTarget &target,
                   const std::function<void(int adopted)> &done);
    QString temporaryPath(const QString &fileName) const;

    ComposerModel &m_model;
    WorkExecutor &m_executor;
    FilePicker m_picker;
    QTemporaryDir m_temporary;
};
