#pragma once

#include <QString>

// The rewrites a block's text gets before inline styling.
namespace MarkdownDisplayText {

// "@[[identity|title]]" memo references shown as a bold "@title".
QString displayMentions(const QString &text);

// Two blanks before every line break, so that the inline parser keeps the breaks.
QString withHardLineBreaks(const QString &text);

} // namespace MarkdownDisplayText
