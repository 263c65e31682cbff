/*
 * Compares the text before and after an edit and decides whether a list number is added.
 */
#include "Editor/DayFeed/AutoNumbering.h"

#include "Core/NumberedListContinuation.h"

namespace AutoNumbering {

Step after(const QString &oldText, const QString &newText)
{
    if (newText.size() <= oldText.size() || !newText.endsWith(u'\n'))
        return {std::nullopt, NumberedListContinuation::nextNumber(newText)};
    const auto continuation = NumberedListContinuation::continuation(newText);
    if (!continuation)
        return {std::nullopt, 1};
    // The item just left was empty: "1. milk\n2. \n" loses its last line break, and numbering
    // restarts at 1.
    if (continuation->previousItemEmpty)
        return {newText.chopped(1), 1};
    return {newText + QString::number(continuation->number) + QStringLiteral(". "), continuation->number};
}

} // namespace AutoNumbering
