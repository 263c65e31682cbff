/*
 * Turns what the user does with a card's attachments into a changed copy of the memo, or into
 * opening, revealing or copying the file itself. The static helpers take a memo and return a new
 * one, so the card's own memo changes only through the host's callbacks. Reordering and
 * descriptions hand their copy to onUpdate and wait for nothing. Removal is a chain: the save must
 * finish without an error before the file is sent to the trash, and each step reports its own
 * failure. Paths come from MemoCardAudioActions::filePath, where an empty path counts as a missing
 * file.
 */
#include "Editor/Card/MemoCardAttachmentActions.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/RootFiles.h"
#include "Editor/Card/FutureFailure.h"
#include "Editor/Card/MemoCardAudioActions.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/Media/AttachmentOpener.h"
#include "Editor/Media/ImageFileReader.h"
#include "Editor/Sharing/ClipboardWriter.h"

namespace {

const QString removalFailed = QStringLiteral("移除附件失败：");

// Narrows a window from both ends: two spaces, "a b" and a tab give start 2 and end 5, so mid(2,
// 3) returns "a b". Line breaks are not blank here, so a text of only a newline is kept. In an
// all-blank text start meets end and the result is empty.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

MemoCardAttachmentActions::MemoCardAttachmentActions(MemoCardModel &card, QObject *parent)
    : QObject(parent), m_card(card)
{
}

MemoCardAttachmentActions::Split MemoCardAttachmentActions::split(const QStringList &storedNames)
{
    Split split;
    for (const QString &name : storedNames)
        (AttachmentCardView::isPreviewableImage(name) ? split.images : split.files).append(name);
    return split;
}

// Both positions are taken before the removal, and `to` is then used unchanged. In [a, b, c],
// dragging a onto c gives [b, c, a], while dragging c onto a gives [c, a, b]: the dragged name
// ends at the index the target had. That index is at most the shortened list's size, so the insert
// stays in range.
std::optional<Memo> MemoCardAttachmentActions::reordered(const Memo &memo, const QString &dragged,
                                                         const QString &target)
{
    const qsizetype from = memo.attachments().indexOf(dragged);
    const qsizetype to = memo.attachments().indexOf(target);
    if (from < 0 || to < 0 || from == to)
        return std::nullopt;
    Memo copy = memo;
    copy.editAttachments().removeAt(from);
    copy.editAttachments().insert(to, dragged);
    return copy;
}

Memo MemoCardAttachmentActions::withDescription(const Memo &memo, const QString &storedName, const QString &text)
{
    Memo copy = memo;
    const QString trimmed = trimmedOfSpacesAndTabs(text);
    if (trimmed.isEmpty())
        copy.editAttachmentDescriptions().remove(storedName);
    else
        copy.editAttachmentDescriptions().insert(storedName, trimmed);
    return copy;
}

// The description and any audio transcript stay in the copy; removeAudio drops those two itself
// after calling this.
Memo MemoCardAttachmentActions::withoutAttachment(const Memo &memo, const QString &storedName)
{
    Memo copy = memo;
    copy.editAttachments().removeAll(storedName);
    copy.editOriginalNames().remove(storedName);
    return copy;
}

ImagePreviewItem MemoCardAttachmentActions::previewItem(const MemoCardInputs &inputs, const QString &storedName)
{
    ImagePreviewItem item;
    bool found = false;
    for (const QString &name : inputs.memo.attachments()) {
        if (!AttachmentCardView::isPreviewableImage(name))
            continue;
        // The start index counts images only: for [a.pdf, b.png, c.png] and c.png it is 1, the
        // number of paths gathered so far. `found` keeps the first place when the memo lists the
        // name twice.
        if (name == storedName && !found) {
            found = true;
            item.startIndex = int(item.filePaths.size());
        }
        // An unsafe name has no path: it shows as an image that cannot be read.
        item.filePaths.append(MemoCardAudioActions::filePath(inputs, name));
    }
    return item;
}

void MemoCardAttachmentActions::open(const QString &storedName, QWidget *window)
{
    // Images go to the viewer without a check that the file exists; the check below covers the
    // other files only.
    if (AttachmentCardView::isPreviewableImage(storedName)) {
        Q_EMIT previewRequested(previewItem(m_card.inputs(), storedName));
        return;
    }
    const QString path = MemoCardAudioActions::filePath(m_card.inputs(), storedName);
    // Anything that is not a plain file, a directory included, is reported as missing. reveal() is
    // less strict and takes an entry of any kind.
    if (path.isEmpty() || RootFiles::kindAt(path) != FileKit::EntryKind::file) {
        reportError(QStringLiteral("附件不存在：") + storedName);
        return;
    }
    if (const std::optional<QString> notice = AttachmentOpener::open(path, window))
        reportError(*notice);
}

void MemoCardAttachmentActions::reveal(const QString &storedName)
{
    const QString path = MemoCardAudioActions::filePath(m_card.inputs(), storedName);
    if (path.isEmpty() || !RootFiles::kindAt(path)) {
        reportError(QStringLiteral("附件不存在：") + storedName);
        return;
    }
    AttachmentOpener::reveal(path);
}

void MemoCardAttachmentActions::copyImage(const QString &storedName)
{
    const QString path = MemoCardAudioActions::filePath(m_card.inputs(), storedName);
    if (path.isEmpty() || !AttachmentCardView::isPreviewableImage(storedName))
        return;
    // The background part captures only the path, so it touches neither the card nor this object.
    // The continuation has `this` as its context: it runs on this object's thread and is dropped
    // if the object is gone by then. A null image leaves the clipboard as it was.
    Background::run([path] {
        return ImageFileReader::read(path, ImageFileReader::copySide);
    }).then(this, [](const QImage &image) {
        if (!image.isNull())
            ClipboardWriter::shared().writeImage(image);
    });
}

void MemoCardAttachmentActions::reorder(const QString &dragged, const QString &target)
{
    const MemoCardInputs &inputs = m_card.inputs();
    if (!inputs.callbacks.onUpdate)
        return;
    // Dropping a cell on itself, or a name the memo does not list, gives nothing, so the host gets
    // no update.
    if (const std::optional<Memo> changed = reordered(inputs.memo, dragged, target))
        inputs.callbacks.onUpdate(*changed);
}

void MemoCardAttachmentActions::setDescription(const QString &storedName, const QString &text)
{
    const MemoCardInputs &inputs = m_card.inputs();
    if (inputs.callbacks.onUpdate)
        inputs.callbacks.onUpdate(withDescription(inputs.memo, storedName, text));
}

void MemoCardAttachmentActions::remove(const QString &storedName)
{
    const MemoCardInputs &inputs = m_card.inputs();
    saveRemoval(inputs, withoutAttachment(inputs.memo, storedName), storedName, this);
}

void MemoCardAttachmentActions::saveRemoval(const MemoCardInputs &inputs, const Memo &updated,
                                            const QString &storedName, QObject *context)
{
    // `inputs` refers to the card's live state, so what the later steps need (the error callback,
    // the manager and the day) is copied before the save starts. The card may show another memo
    // when the answer comes.
    const Memo baseline = inputs.memo;
    auto report = [onError = inputs.callbacks.onError](const QString &reason) {
        if (onError)
            onError(removalFailed + reason);
    };
    // Without a way to save, the removal ends here and the file is not touched.
    if (!inputs.callbacks.onSave) {
        report(QStringLiteral("无法保存"));
        return;
    }
    const AttachmentManager *attachments = inputs.attachmentManager;
    const QDate day = inputs.date;
    // The file moves only once the memo no longer lists it; a failed save keeps it.
    inputs.callbacks.onSave(updated, baseline)
        .then(context, [context, report, attachments, day, storedName](QFuture<void> saved) {
            const QString saveError = FutureFailure::describe(saved);
            if (!saveError.isEmpty()) {
                report(saveError);
                return;
            }
            // Without a manager the memo's change stands and the file stays where it is.
            if (!attachments)
                return;
            // The memo is already saved at this point. A failure here is reported with the same
            // prefix, but the attachment is not put back into the memo.
            attachments->trashUnlistedFiles({storedName}, day).then(context, [report](QFuture<void> trashed) {
                const QString trashError = FutureFailure::describe(trashed);
                if (!trashError.isEmpty())
                    report(trashError);
            });
        });
}

void MemoCardAttachmentActions::reportError(const QString &message) const
{
    if (m_card.inputs().callbacks.onError)
        m_card.inputs().callbacks.onError(message);
}
