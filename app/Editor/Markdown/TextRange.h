#pragma once

#include <QtGlobal>
#include <limits>

// A stretch of text in UTF-16 code units, as the editors and the regular-expression engine
// report positions. A location of `notFound` stands for "the end of the text".
struct TextRange {
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    qsizetype location = 0;
    qsizetype length = 0;

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }
    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};
