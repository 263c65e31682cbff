#pragma once

#include "Editor/TextViews/EditorSelectionStore.h"

#include <QWidget>

class FocusTextView;
class MarkdownTextView;
class QScrollArea;
class QStackedLayout;

// The focus editor's left pane: the Markdown text view, or the rendered body read-only as
// written (inline tags included), both inset 24 points on the theme's app background. The
// preview follows the text only while it is shown, so typing never lays out a hidden
// rendering. Switching between the two fades along the design's unfolding animation.
class FocusEditorPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 24;

    explicit FocusEditorPane(qreal bodyFontSize, QWidget *parent = nullptr);

    // The host's text, for both views; the editor takes it without reporting it back. The
    // first text opens at its start; a later one, changed under the writer (a transcript, an
    // AI answer, a link), is an undo step of its own and leaves their caret by the text
    // around it.
    void setBodyText(const QString &text);
    // A text that opens the editor afresh (a draft put back as it opens): at its start, with
    // nothing before it to undo.
    void restoreBodyText(const QString &text);
    void setPreviewMode(bool preview);
    bool isPreviewMode() const { return m_preview; }
    // The editor's first focus: the text when writing; the page when reading, where the arrow
    // and page keys scroll and no typed key starts anything.
    void takeFocus();

    FocusTextView *textView() const { return m_textView; }
    MarkdownTextView *previewView() const { return m_previewView; }
    QScrollArea *previewArea() const { return m_previewArea; }
    EditorSelectionStore &selectionStore() { return m_selectionStore; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showBodyText(const QString &text, bool afresh);

    EditorSelectionStore m_selectionStore;
    QString m_text;
    bool m_bodyShown = false;
    bool m_preview = false;
    QStackedLayout *m_stack;
    FocusTextView *m_textView;
    QScrollArea *m_previewArea;
    MarkdownTextView *m_previewView;
};
