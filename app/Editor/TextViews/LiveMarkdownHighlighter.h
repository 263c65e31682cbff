#pragma once

#include "Editor/Markdown/LiveMarkdownStyler.h"

#include <QMap>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>

class WorkExecutor;

// Draws an editor's live Markdown styling without touching its text or undo history.
//
// A new text, size, theme or set of tag colours is styled as a whole: the reach of the whole
// text (what of the styling runs over lines: spans, masks of tags) is found in one pass, then
// the blocks are styled against it. A short text has every block's formats before anything
// of it is drawn. A long text's reach is found on a worker, the text drawn as it was
// meanwhile; its blocks are then styled a stretch at a time, one stretch per turn of the
// event loop, so that no step holds the window for long.
//
// An edit restyles the blocks it touched, found again from their own text and the reach of
// the whole text; when the edit changed the reach elsewhere (a span opened or closed further
// up), the blocks under that change are restyled too, those past a stretch a stretch per
// turn. An edit while a whole-text styling lands is one like any other: the styling goes on
// where it was, never starting over.
class LiveMarkdownHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Texts longer than this are styled on a worker, then put on the blocks a stretch of
    // about `stretchLength` characters at a time.
    static constexpr qsizetype backgroundStylingLength = 20000;
    static constexpr qsizetype stretchLength = 4000;

    LiveMarkdownHighlighter(QTextDocument *document, LiveMarkdownStyler::Rules rules);
    ~LiveMarkdownHighlighter() override;

    void setBodyFontSize(qreal points);
    qreal bodyFontSize() const { return m_bodyFontSize; }
    void setTagColors(const QMap<QString, QString> &tagColors);
    // Where long texts are styled; the shared pool unless set.
    void setStylingExecutor(WorkExecutor *executor) { m_executor = executor; }
    // Restyles everything, e.g. after a theme change.
    void restyleAll();
    // Until the next restyleAll(), edits restyle nothing: the text is being replaced.
    void hold();
    // Blocks are still to be styled: a whole-text styling, or what an edit changed far off.
    bool isStylingPending() const { return m_held || m_pendingFrom < m_pendingTo; }
    // The look of plain text, for typing.
    QTextCharFormat baseFormat() const;

Q_SIGNALS:
    // A whole-text styling starts to land on the blocks, and has reached the last of them.
    void aboutToRestyleWholeText();
    void wholeTextRestyled();

protected:
    void highlightBlock(const QString &text) override;

private:
    // Styles the whole text against `reach`: a short one at once, a long one a stretch per
    // turn.
    void restyleWholeText(LiveMarkdownReach reach);
    // Has the blocks of [from, to) restyled, a stretch per turn.
    void restyleLater(qsizetype from, qsizetype to);
    // Restyles about `length` characters of what is pending, from its start.
    void restyleStretch(qsizetype length);
    // Puts the styling against `reach` on the blocks from `first` up to `endPosition`, at
    // least `first`; returns the block after the last one styled.
    QTextBlock styleBlocks(const QTextBlock &first, qsizetype endPosition, const LiveMarkdownReach &reach);
    // Before the base class restyles the edited blocks: the new reach, and what of it changed.
    void takeEdit(int position, int removed, int added);
    // After it: the other blocks under a change of the reach.
    void restyleReachChanges();

    LiveMarkdownStyler::Rules m_rules;
    qreal m_bodyFontSize = 14;
    QMap<QString, QString> m_tagColors;
    WorkExecutor *m_executor = nullptr;
    LiveMarkdownReach m_reach;
    QList<LiveMarkdownReach::Range> m_reachChanges;
    // The blocks of the last edit, [m_editedFrom, m_editedTo), which the base class restyles.
    qsizetype m_editedFrom = 0;
    qsizetype m_editedTo = 0;
    bool m_restyling = false;
    // The reach is not known: the text is being replaced, or its reach made on a worker.
    bool m_held = false;
    // The document changed while held.
    bool m_editedWhileHeld = false;
    // Counts whole-text stylings; a worker's answer for an earlier one is dropped.
    quint64 m_generation = 0;
    // Still to restyle, a stretch per turn: [m_pendingFrom, m_pendingTo).
    qsizetype m_pendingFrom = 0;
    qsizetype m_pendingTo = 0;
    bool m_wholeTextPending = false;
    QTimer m_stretchTimer;
};
