#pragma once

#include <QString>

class StyledText;

// The properties a fuzz target asserts beyond "no crash". A broken property aborts, so
// that libFuzzer keeps the input and the replay fails.
namespace FuzzCheck {

// Writes `what` to standard error and aborts.
[[noreturn]] void fail(const QString &what);
void require(bool holds, const char *what);

// Runs contiguous from 0, covering the whole text, no two neighbours sharing a style.
void requireWellFormed(const StyledText &styled, const char *what);

// A UTF-16 range inside a text of `size` units.
void requireRangeWithin(qsizetype start, qsizetype length, qsizetype size, const char *what);

} // namespace FuzzCheck
