#pragma once

#include <QString>

// How the month overview reads single memo bodies: the one line that stands for a memo in
// its rows, and how alike two bodies are. Pure; any thread.
namespace ReviewTextKit {

// What a memo without a previewable line shows.
inline constexpr char16_t noTextPlaceholder[] = u"（无正文）";

// The first line that is not front matter, a comment, a heading, a bullet, a quote or a
// rule, without emphasis marks and a leading tag; 40 characters and "…" at most. Never
// empty: noTextPlaceholder when no line qualifies.
QString previewLine(const QString &body);

// The letters and numbers of a text, in order.
QString normalize(const QString &text);

// The share of equal characters at equal positions over the first 120 normalized
// characters of the shorter text; 0 when either has none.
double contentOverlap(const QString &a, const QString &b);

} // namespace ReviewTextKit
