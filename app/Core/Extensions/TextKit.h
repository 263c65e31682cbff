#pragma once

#include <QList>
#include <QString>
#include <cstddef>
#include <optional>

// Text semantics the whole system relies on, written once:
// - texts compare under canonical equivalence (NFC), case-sensitively;
// - "characters" that are counted or cut are grapheme clusters, never UTF-16 units;
// - two different trim sets: spaces and tabs, versus white space and line breaks.
namespace TextKit {

QString nfc(const QString &text);
bool canonicallyEqual(const QString &a, const QString &b);
// Equal for canonically equal texts.
size_t canonicalHash(const QString &text, size_t seed = 0);

// Unicode space separators (Zs) and U+0009.
bool isSpaceOrTab(char32_t c);
// Z* categories, U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);

// The text without the code points `isTrimmed` accepts at its start and its end.
QString trimmed(const QString &text, bool (*isTrimmed)(char32_t));
// The same, as a view into `text`.
QStringView trimmedView(QStringView text, bool (*isTrimmed)(char32_t));
QString trimSpacesAndTabs(const QString &text);
QString trimWhitespaceAndNewlines(const QString &text);
bool isBlank(const QString &text); // empty after trimWhitespaceAndNewlines

// Grapheme cluster boundaries as UTF-16 offsets, from 0 to text.size() inclusive.
QList<qsizetype> graphemeBoundaries(const QString &text);
qsizetype graphemeCount(const QString &text);
// The first `count` grapheme clusters (the whole text when it has fewer).
QString graphemePrefix(const QString &text, qsizetype count);
// The last `count` grapheme clusters.
QString graphemeSuffix(const QString &text, qsizetype count);
// Offset of the cluster boundary at or before / at or after `position`.
qsizetype graphemeBoundaryAtOrBefore(const QString &text, qsizetype position);
qsizetype graphemeBoundaryAtOrAfter(const QString &text, qsizetype position);

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper-case, as the system writes UUIDs.
QString newUuidText();
// Whether `text` is a UUID in that form and nothing else.
bool isUuidText(const QString &text);

// The value of an optional "+" or "-" followed by one or more ASCII digits and nothing
// else (no spaces), within the range of a 64-bit signed integer; leading zeros are fine.
std::optional<qint64> decimalInteger(const QString &text);

} // namespace TextKit
