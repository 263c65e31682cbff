#pragma once

#include <QString>

// The length of a text as a writer thinks of it, shown beside the composer, the focus
// editor and a memo card.
namespace TextStats {

// Chinese characters (CJK unified ideographs and extensions A and B) plus English words
// (letters, with at most one inner apostrophe or hyphen joining two runs). Digits,
// punctuation, emoji, kana and hangul count nothing.
int meaningfulCount(const QString &text);

} // namespace TextStats
