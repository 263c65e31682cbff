#pragma once

#include "Editor/Markdown/MarkdownInlinePreviewRange.h"
#include "Editor/MarkdownViews/MarkdownCommandTextView.h"
#include "Editor/TextViews/LiveMarkdownDocumentLayout.h"
#include "Editor/TextViews/LiveMarkdownHighlighter.h"
#include "Editor/TextViews/PastedImageAttachment.h"

#include <optional>
#include <utility>

class EditorSelectionStore;
class WorkExecutor;

// A Markdown text view an editor types into: live styling, pasted images handed to the
// host, the caret's bold state, and the text exchanged with the host without echo. However
// long its text, all of it is laid out and reachable at once (LiveMarkdownDocumentLayout).
class LiveMarkdownTextView : public MarkdownCommandTextView {
    Q_OBJECT

public:
    explicit LiveMarkdownTextView(LiveMarkdownStyler::Rules rules, QWidget *parent = nullptr);

    // Where the caret and selection go when the host changes the text under the writer.
    enum class HostCaret {
        // By the text around them while it is unchanged, before or after them; to the end
        // otherwise (a transcript, an AI answer).
        KeptByText,
        // Where they are: the text changed after them (a template appended).
        InPlace,
        // To the end (a list number that finishes the line just typed).
        AtEnd,
    };

    // The host's text; replaces the view's only when it differs, without textEdited. A
    // long text shows at once and takes its styling when the worker has made it. The caret
    // goes to the start and the undo history starts afresh, as when an editor opens.
    void setHostText(const QString &text);
    // The same for a text the host changed under the writer: one step of the undo history,
    // which Ctrl+Z takes back with the caret where it was, the writer's steps before it kept.
    // A caret that stays leaves the reader where they were.
    void changeHostText(const QString &text, HostCaret caret = HostCaret::KeptByText);
    // Where long texts are styled; the shared pool unless set.
    void setStylingExecutor(WorkExecutor *executor);
    // A whole-text styling is still to land.
    bool isStylingPending() const { return m_highlighter->isStylingPending(); }
    void setBodyFontSize(qreal points);
    qreal bodyFontSize() const { return m_highlighter->bodyFontSize(); }
    void setTagColors(const QMap<QString, QString> &tagColors);
    // Restyles with the current theme's colours.
    void refreshTheme();
    // The store this view reports its selection to; it must outlive the view or be reset.
    void setSelectionStore(EditorSelectionStore *store);
    // Whether an input method is composing text that is not yet in the document.
    bool isComposing() const;

Q_SIGNALS:
    // The user changed the text (typing, paste, a command): once per change.
    void textEdited(const QString &text);
    void imagesPasted(const QList<PastedImageAttachment> &images);
    void formatStateChanged(bool insideBold);

protected:
    // Called once per user change of the text, before textEdited.
    virtual void userChangedText() {}
    void reportTextChange();
    void setSilent(bool silent) { m_silent = silent; }
    EditorSelectionStore *selectionStore() const { return m_selectionStore; }

    void resizeEvent(QResizeEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyLineSpacing();
    void reportSelection();
    // The paste of rich (HTML, RTF) or plain text, for a clipboard that gave no image.
    void pasteText(const QMimeData &source);
    // Puts `text` over the selection; an empty one changes nothing.
    void insertOfferedText(const QString &text);

    LiveMarkdownDocumentLayout *m_layout;
    LiveMarkdownHighlighter *m_highlighter = nullptr;
    EditorSelectionStore *m_selectionStore = nullptr;
    QString m_reportedText;
    // The bold spans of the text as it is, found when the caret's state is first asked for.
    std::optional<QList<MarkdownInlinePreviewRange>> m_boldRanges;
    bool m_silent = false;
    // A drag is over the view or dropped on it, not a paste.
    bool m_dragging = false;
};
