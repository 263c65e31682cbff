#pragma once

#include "Editor/Markdown/LiveMarkdownStyler.h"

#include <QMap>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <memory>

class WorkExecutor;

// Draws an editor's live Markdown styling without touching its text or undo history.
//
// A new text, size, theme or set of tag colours is styled as a whole: the reach of the whole
// text (what of the styling runs over lines: spans, masks of tags) is found in one pass, then
// the blocks are styled against it. A short text has every block's formats before the
// document lays any of them out, so it is laid out once, the way a text without styling
// would be. A long text's reach is found on a worker, the text drawn as it was meanwhile;
// its blocks are then styled a stretch at a time, each stretch laid out again on its own,
// so that no step holds the window for long. Typing goes on throughout, and a styling whose
// text has changed since is made again for the current one.
//
// An edit restyles the blocks it touched, found again from their own text and the reach of
// the whole text; when the edit changed the reach elsewhere (a span opened or closed further
// up), the blocks under that change are restyled too.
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
    // A whole-text styling is still to land.
    bool isStylingPending() const { return m_held; }
    // The look of plain text, for typing.
    QTextCharFormat baseFormat() const;

Q_SIGNALS:
    // Around putting a whole-text styling on the blocks.
    void aboutToRestyleWholeText();
    void wholeTextRestyled();
    // Around each step of it that lays blocks out anew: all of them at once for a short
    // text, a stretch for a long one.
    void aboutToRelayOut();
    void relaidOut();

protected:
    void highlightBlock(const QString &text) override;

private:
    struct WholeTextStyle {
        QString text;
        LiveMarkdownReach reach;
    };
    static WholeTextStyle styleOf(const QString &text, LiveMarkdownStyler::Rules rules);

    // Styles the document's text now, or on the worker when it is long.
    void styleWholeText();
    // Styles every block against `style` at once; the document lays them out afterwards.
    void applyWholeText(const WholeTextStyle &style);
    // Styles the blocks from `blockNumber` on a stretch at a time, one stretch per turn of
    // the event loop, as long as the text is still the one `style` was made for.
    void applyStretches(const std::shared_ptr<const WholeTextStyle> &style, int blockNumber, quint64 generation);
    void finishWholeText(const WholeTextStyle &style);
    // The document's text is no longer the one `style` was made for.
    bool textChangedSince(const WholeTextStyle &style);
    // Puts the styling against `reach` on the blocks from `first` up to `endPosition` and has
    // them laid out again; returns the block after the last one styled.
    QTextBlock styleBlocks(const QTextBlock &first, int endPosition, const LiveMarkdownReach &reach);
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
    bool m_restyling = false;
    bool m_held = false;
    // The document changed while held, since its text was last known to match.
    bool m_editedWhileHeld = false;
    // Counts whole-text stylings; a worker's answer for an earlier one is dropped.
    quint64 m_generation = 0;
};
