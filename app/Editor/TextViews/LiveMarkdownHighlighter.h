#pragma once

#include "Editor/Markdown/LiveMarkdownStyler.h"

#include <QMap>
#include <QSyntaxHighlighter>

// Draws an editor's live Markdown styling without touching its text or undo history. An
// edit restyles the edited blocks and those whose styling it changed elsewhere (a span
// opened or closed further up); a new size or tag colours restyle everything.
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
    void refreshRuns();
    qsizetype firstRunAt(qsizetype position) const;
    size_t signature(qsizetype blockStart, qsizetype blockLength) const;
    void restyleChangedBlocks();

    LiveMarkdownStyler::Rules m_rules;
    qreal m_bodyFontSize = 14;
    QMap<QString, QString> m_tagColors;
    QString m_styledText; // what m_runs were computed from
    QList<LiveMarkdownStyleRun> m_runs;
    bool m_restyling = false;
};
