#pragma once

#include "Editor/Markdown/MarkdownBlock.h"

// The vertical rhythm of a rendered body, in points.
namespace MarkdownBlockSpacing {

// The gap below `block`; `next` is the block after it, or none after the last.
double gapBelow(const MarkdownBlock &block, const MarkdownBlock *next);

// Padding above a heading, added to the gap of the block before it; 0 for other blocks.
double spaceAbove(const MarkdownBlock &block);

} // namespace MarkdownBlockSpacing
