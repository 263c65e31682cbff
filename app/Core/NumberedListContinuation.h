#pragma once

#include <QString>
#include <optional>

// Whether Return in the composer continues a numbered Markdown list ("1. milk") and with
// which number. Items are numbered 1 to 99 and start at the beginning of their line.
namespace NumberedListContinuation {

struct Result {
    int number = 0;                  // the completed item's number plus 1
    bool previousItemEmpty = false;  // the completed item held nothing after its number

    bool operator==(const Result &) const = default;
};

// `text` is the whole input right after a line break was typed at its end. Nothing when
// the line just completed is not a numbered item (or the text does not end in "\n").
std::optional<Result> continuation(const QString &textAfterNewline);

// The number an item after the text's last line would get: that line's number plus 1,
// or 1 when it is not a numbered item.
int nextNumber(const QString &textWithCurrentLine);

} // namespace NumberedListContinuation
