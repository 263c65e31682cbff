#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Small text rules shared by the Markdown code.
namespace MarkdownTextKit {

// A run of ASCII digits read as a decimal number; nothing for an empty run, any other
// character (digits of other scripts included) or a value beyond 64 bits.
std::optional<qint64> parseDecimal(QStringView digits);

// U+000A to U+000D, U+0085, U+2028 and U+2029: the characters that end a line.
bool isNewline(QChar c);

// The text split at every newline character; CR LF therefore yields an empty piece
// between the two.
QStringList splitAtNewlines(const QString &text);

// Removes newline characters (and nothing else) from both ends.
QString trimNewlines(const QString &text);

// Where a link destination written without angle brackets ends when it starts at `from`:
// at white space or at a ")" that closes nothing; escaped punctuation is stepped over.
// Nothing when its parentheses stay open or nest deeper than 32.
std::optional<qsizetype> bareLinkDestinationEnd(const QString &text, qsizetype from);

} // namespace MarkdownTextKit
