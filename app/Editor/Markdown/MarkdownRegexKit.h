#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// Regular expressions of the Markdown code keep the meaning they were written with: Unicode
// properties on (so \b, \s, \d and \w know every script, "2024.5.1周三" has no boundary
// after "1", U+3000 is white space, full-width digits are digits), and "." and "$" treat
// every Unicode line terminator (CR, LF, CRLF, VT, FF, NEL, U+2028, U+2029) as a line end.
namespace MarkdownRegexKit {

QRegularExpression regex(const QString &pattern,
                         QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

// The start offsets of every match of `pattern` in `text`, in order.
QList<qsizetype> matchStarts(const QRegularExpression &pattern, const QString &text);

// Cuts `text` before every given offset (offsets not after the previous cut are passed
// over), so that what a match covered leads the next piece. Each piece is handed to
// `finish` (for a replacement of its own) and then trimmed of white space and line breaks;
// empty pieces are left out.
QStringList cutBefore(const QString &text, const QList<qsizetype> &offsets,
                      QString (*finish)(const QString &) = nullptr);

// The number of matches of `pattern` in `text`.
qsizetype countMatches(const QRegularExpression &pattern, const QString &text);

} // namespace MarkdownRegexKit
