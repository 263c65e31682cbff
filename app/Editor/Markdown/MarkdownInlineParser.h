#pragma once

#include "Editor/Markdown/StyledText.h"

#include <QString>

// The inline Markdown of one block's text turned into styled runs: strong and emphasis
// ("**", "*", "__", "_", with the usual flanking rules), strike-through ("~~" or "~"), code
// spans, inline links and images ([text](target "title"); an image shows its description),
// autolinks (<https://…>, <name@host>), backslash escapes, character references and hard
// line breaks. It knows no block syntax and no reference links; raw HTML stays as text, and
// so does every delimiter that finds no partner, so a caller can see an unpaired "**".
// Runs carry the bold, italic, code, strike-through and link parts of TextStyle only.
class MarkdownInlineParser {
public:
    enum class Syntax {
        // White space as Markdown reads it: each paragraph trimmed, a single line break a
        // blank, two trailing blanks or a backslash before a line break a line break, and
        // blank lines between paragraphs one empty line.
        Full,
        // Every blank and line break kept as written.
        InlineOnlyPreservingWhitespace,
    };

    static StyledText parse(const QString &markdown, Syntax syntax);
};
