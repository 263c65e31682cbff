/*
 * Counts line breaks in one pass over the UTF-16 units, looking one ahead only at a carriage
 * return.
 */
#include "Editor/DayFeed/ComposerLineBreaks.h"

namespace ComposerLineBreaks {

namespace {

bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\r':
    case 0x0B:
    case 0x0C:
    case 0x85:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

} // namespace

// A result equal to `most` means at least that many; "a\r\nb\n" with `most` 5 gives 2.
int countUpTo(const QString &text, int most)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < most; ++i) {
        const char16_t c = text.at(i).unicode();
        // The "\n" of a "\r\n" counts for both.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (isLineBreak(c))
            ++count;
    }
    return count;
}

} // namespace ComposerLineBreaks
