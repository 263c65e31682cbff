#pragma once

#include "Core/MarkdownTable.h"

#include <optional>

// Recognises a pipe table at a given line: a header row, a divider row ("---", ":-:" per
// cell), then body rows up to the first line that is not a table row. A "|" always
// separates cells; there is no escape for it.
namespace MarkdownTableParser {

struct Result {
    MarkdownTable table;
    qsizetype nextIndex = 0; // the first line after the table
};

// `lines` are a body's lines without their line breaks; nothing when no table starts at
// `startIndex`.
std::optional<Result> parse(const QStringList &lines, qsizetype startIndex);

} // namespace MarkdownTableParser
