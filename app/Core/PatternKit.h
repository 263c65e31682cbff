#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>

// Compiles the text helpers' regular expressions so they keep the meaning they were
// written with: Unicode properties on (\s, \d and \b are Unicode-aware) and every Unicode
// line end (LF, CR, CRLF, VT, FF, NEL, U+2028, U+2029) ends a line for `.`, `^` and `$`,
// not only LF.
namespace PatternKit {

// Nothing when the pattern does not compile; the caller then switches its feature off.
std::optional<QRegularExpression> compile(const QString &pattern);

} // namespace PatternKit
