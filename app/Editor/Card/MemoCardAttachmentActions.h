#pragma once

#include "Editor/Card/MemoCardInputs.h"
#include "Editor/Media/ImagePreviewItem.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class MemoCardModel;
class QWidget;

// What a card's attachment grid does with the memo's non-audio files: which are images,
// opening (images in the viewer, other files in their application, programs never),
// copying an image, revealing, reordering, descriptions and removal. Reordering and
// descriptions leave through onUpdate; removal awaits onSave against the memo as the card
// showed it and only then moves the file, unless another memo of the day lists it.
// Failures go to onError. Main thread.
class MemoCardAttachmentActions : public QObject {
    Q_OBJECT
public:
    struct Split {
        QStringList images;
        QStringList files;
    };

    explicit MemoCardAttachmentActions(MemoCardModel &card, QObject *parent = nullptr);

    // Images and other files, each in the given order.
    static Split split(const QStringList &storedNames);
    // The memo with `dragged` moved to where `target` stood, or nothing when either is
    // missing or they are the same.
    static std::optional<Memo> reordered(const Memo &memo, const QString &dragged, const QString &target);
    // The memo with the description trimmed of spaces and tabs; a blank one removes the entry.
    static Memo withDescription(const Memo &memo, const QString &storedName, const QString &text);
    // The memo without every entry of the name and its original name; its description stays.
    static Memo withoutAttachment(const Memo &memo, const QString &storedName);
    // The memo's images in memo order, starting at the given one (the first when absent).
    static ImagePreviewItem previewItem(const MemoCardInputs &inputs, const QString &storedName);
    // Saves `updated`, the card's memo without `storedName`, and once that went through moves
    // the file to the trash; a failure reports "移除附件失败：" + reason. `context` guards the
    // steps that follow the save.
    static void saveRemoval(const MemoCardInputs &inputs, const Memo &updated, const QString &storedName,
                            QObject *context);

    // An image asks for the viewer; another file opens, or is revealed with a notice when
    // it is a program. A missing file reports "附件不存在：" + name.
    void open(const QString &storedName, QWidget *window);
    void reveal(const QString &storedName);
    // Decodes the image in the background and puts it on the clipboard; silent on failure.
    void copyImage(const QString &storedName);
    void reorder(const QString &dragged, const QString &target);
    void setDescription(const QString &storedName, const QString &text);
    void remove(const QString &storedName);

Q_SIGNALS:
    void previewRequested(const ImagePreviewItem &item);

private:
    void reportError(const QString &message) const;

    MemoCardModel &m_card;
};
