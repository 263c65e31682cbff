#pragma once

#include "Core/MarkdownTable.h"

#include <QString>
#include <QStringList>

// The exports' own small Markdown-to-HTML renderer: line-oriented, no nesting. One source
// line makes one block except pipe tables and fenced code; whatever is not recognised is a
// paragraph. Clipboard mode styles headings, paragraphs and tables inline (a dark look for
// pastes into places without a style sheet); everything else is the same in both modes.
class MarkdownHtmlRenderer {
public:
    enum class Mode { plain, clipboard };

    static QString render(const QString &markdown, Mode mode);

    // Escaped text with bold, italic, code spans and links as markup. A link gets an href
    // only when its target has no scheme or is http, https or mailto; otherwise its text
    // is shown alone.
    static QString inlineHtml(const QString &text);

    // Whether a link target may become an href (tested on the unescaped target, after
    // removing ASCII controls and blanks, as a browser would read past them).
    static bool isAllowedLinkTarget(const QString &target);

private:
    explicit MarkdownHtmlRenderer(Mode mode) : m_mode(mode) {}

    void renderLines(const QStringList &lines);
    void closeList();
    void emitCodeBlock();

    QString headingHtml(int level, const QString &text) const;
    QString paragraphHtml(const QString &text) const;
    QString tableHtml(const MarkdownTable &table) const;

    const Mode m_mode;
    QStringList m_output;
    QStringList m_codeLines;
    bool m_inCode = false;
    // "ul" or "ol" while a list is open.
    QString m_listTag;
    bool m_inChecklist = false;
};
