#pragma once

#include "Editor/Markdown/MarkdownEditResult.h"

#include <QString>
#include <ostream>

// Texts with their selection written inline, so editing cases read as one line each:
// "‸" is a caret, "⟦" and "⟧" enclose a selection.
namespace SelectionMarkup {

inline MarkdownEditResult parse(const QString &marked)
{
    QString text = marked;
    const qsizetype caret = text.indexOf(u'‸');
    if (caret >= 0) {
        text.remove(caret, 1);
        return {text, {caret, 0}};
    }
    const qsizetype open = text.indexOf(u'⟦');
    if (open < 0)
        return {text, {text.size(), 0}};
    text.remove(open, 1);
    const qsizetype close = text.indexOf(u'⟧');
    text.remove(close, 1);
    return {text, {open, close - open}};
}

inline QString render(const MarkdownEditResult &result)
{
    QString text = result.text;
    const TextRange r = result.selectedRange;
    if (r.location < 0 || r.end() > text.size())
        return text + QStringLiteral(" <selection out of range>");
    if (r.length == 0)
        return text.insert(r.location, u'‸');
    text.insert(r.end(), u'⟧');
    return text.insert(r.location, u'⟦');
}

} // namespace SelectionMarkup

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
