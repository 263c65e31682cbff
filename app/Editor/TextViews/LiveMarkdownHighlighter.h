#pragma once

#include "Editor/Markdown/LiveMarkdownStyler.h"

#include <QMap>
#include <QSyntaxHighlighter>

class WorkExecutor;

// Draws an editor's live Markdown styling without touching its text or undo history.
//
// A new text, size, theme or set of tag colours is styled as a whole, in one pass over the
// text, its formats put on every block before the document lays any of them out: so a
// replaced text is laid out once, the way a text without styling would be. A long text is
// styled on a worker meanwhile, drawn plain until its styling lands; typing goes on, and a
// styling whose text has changed since is made again for the current one.
//
// An edit restyles the blocks it touched, found again from their own text and the reach of
// the whole text (what of the styling runs over lines: spans, masks of tags); when the edit
// changed the reach elsewhere (a span opened or closed further up), the blocks under that
// change are restyled too.
class LiveMarkdownHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Texts longer than this are styled on a worker.
    static constexpr qsizetype backgroundStylingLength = 20000;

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
    // Around putting a whole-text styling on the blocks, which lays the document out anew.
    void aboutToRestyleWholeText();
    void wholeTextRestyled();

protected:
    void highlightBlock(const QString &text) override;

private:
    struct WholeTextStyle {
        QString text;
        LiveMarkdownReach reach;
        QList<LiveMarkdownStyleRun> runs;
    };
    static WholeTextStyle styleOf(const QString &text, LiveMarkdownStyler::Rules rules);

    // Styles the document's text now, or on the worker when it is long.
    void styleWholeText();
    // Puts `style` on every block at once; the document lays them out afterwards.
    void applyWholeText(const WholeTextStyle &style);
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
    // Counts whole-text stylings; a worker's answer for an earlier one is dropped.
    quint64 m_generation = 0;
};
