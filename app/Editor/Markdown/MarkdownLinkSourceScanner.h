#pragma once

#include "Editor/Markdown/TextRange.h"

#include <QList>
#include <QString>

// Where a text's inline links and images ("[label](target "title")", "![…](…)") and
// autolinks ("<https://…>", "<name@host>") are written, read the way the inline Markdown
// parser reads them, so that a pass over the raw text can leave them whole. Time linear
// in the text.
class MarkdownLinkSourceScanner {
public:
    // Sorted, non-overlapping ranges, each from the opening "[", "![" or "<" through the
    // closing ")" or ">".
    static QList<TextRange> linkRanges(const QString &text);
};
