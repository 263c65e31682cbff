#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Inline tags of a memo body: "#" and a word, "/" building parent/child paths. Text that
// only looks like a tag does not count: HTML tags, CSS colour codes, fenced and inline
// code, and long headings written without a space after "#". All ranges are UTF-16
// offsets and lengths valid for the text that was passed in.
namespace TagParser {

struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const TextRange &) const = default;
};

struct Match {
    QString tag;         // without "#"
    TextRange fullRange; // the white space before "#" when there is one, "#" and the tag
    TextRange tagRange;  // the tag alone

    bool operator==(const Match &) const = default;
};

// The text with HTML tags, CSS colour codes and code (fenced and inline) blanked out by
// spaces; line breaks and every position stay as they were.
QString maskedForTagParsing(const QString &text);
// The stretches maskedForTagParsing() blanks out (line breaks inside them stay), in order
// and apart from one another. Some reach over lines: an editor styling one line at a time
// takes them from the whole text.
QList<TextRange> maskedRanges(const QString &text);
// matches() of a text whose masked stretches are blanked out already, within [from, to).
QList<Match> matchesOfMasked(const QString &masked, qsizetype from, qsizetype to);

// The tags within `range` (the whole text when absent), in order of position. A range
// reaching outside the text is cut to the text.
QList<Match> matches(const QString &text, std::optional<TextRange> range = std::nullopt);

// The distinct tags in order of first appearance (canonically equal tags are one tag;
// letter case counts).
QStringList tags(const QString &text);

// The text without its inline tags (each with the white space before it), trimmed.
QString removingInlineTags(const QString &text);

} // namespace TagParser
