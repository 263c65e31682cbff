#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// Helpers over the Markdown code's regular expressions.
namespace MarkdownRegexKit {

// A fixed pattern compiled through PatternKit (Unicode-aware \b, \s, \d and \w, every
// Unicode line end a line end); options go inline ("(?i)", "(?s)"). A pattern that does
// not compile matches nothing.
QRegularExpression regex(const QString &pattern);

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
