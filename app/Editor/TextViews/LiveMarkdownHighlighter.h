#pragma once

#include "Editor/Markdown/LiveMarkdownStyler.h"

#include <QMap>
#include <QSyntaxHighlighter>

// Draws an editor's live Markdown styling without touching its text or undo history, one
// block at a time. An edit restyles the blocks it touched, found again from their own text
// and the reach of the whole text (what of the styling runs over lines: spans, masks of
// tags); when the edit changed the reach elsewhere (a span opened or closed further up),
// the blocks under that change are restyled too. A new size or tag colours restyle
// everything.
class LiveMarkdownHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    LiveMarkdownHighlighter(QTextDocument *document, LiveMarkdownStyler::Rules rules);
    ~LiveMarkdownHighlighter() override;

    void setBodyFontSize(qreal points);
    qreal bodyFontSize() const { return m_bodyFontSize; }
    void setTagColors(const QMap<QString, QString> &tagColors);
    // Restyles everything, e.g. after a theme change.
    void restyleAll();
    // The look of plain text, for typing.
    QTextCharFormat baseFormat() const;

protected:
    void highlightBlock(const QString &text) override;

private:
    // Before the base class restyles the edited blocks: the new reach, and what of it changed.
    void takeEdit(int position, int removed, int added);
    // After it: the other blocks under a change of the reach.
    void restyleReachChanges();

    LiveMarkdownStyler::Rules m_rules;
    qreal m_bodyFontSize = 14;
    QMap<QString, QString> m_tagColors;
    LiveMarkdownReach m_reach;
    QList<LiveMarkdownReach::Range> m_reachChanges;
    bool m_restyling = false;
};
