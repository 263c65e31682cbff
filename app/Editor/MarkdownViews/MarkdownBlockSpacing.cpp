/*
 * Picks the fixed distances between stacked blocks from a block's kind, its heading level and, for
 * paragraphs and list items, the kind of block that follows.
 */
#include "Editor/MarkdownViews/MarkdownBlockSpacing.h"

namespace MarkdownBlockSpacing {
namespace {

bool isListItem(MarkdownBlock::Kind kind)
{
    return kind == MarkdownBlock::Kind::BulletItem || kind == MarkdownBlock::Kind::NumberedItem
        || kind == MarkdownBlock::Kind::CheckItem;
}

} // namespace

double gapBelow(const MarkdownBlock &block, const MarkdownBlock *next)
{
    using Kind = MarkdownBlock::Kind;
    switch (block.kind) {
    case Kind::Heading:
        return block.level == 1 ? 12 : block.level == 2 ? 10 : 8;
    case Kind::Paragraph:
        return next && next->kind == Kind::Paragraph ? 14 : 10;
    case Kind::BulletItem:
    case Kind::NumberedItem:
    case Kind::CheckItem:
        // The three item kinds count as one list, so a bullet before a check item keeps the tight
        // gap of 4.
        return next && isListItem(next->kind) ? 4 : 8;
    case Kind::HorizontalRule:
        return 8;
    case Kind::Blockquote:
    case Kind::Callout:
    case Kind::CodeBlock:
    case Kind::Mermaid:
    case Kind::Table:
        return 10;
    }
    return 10;
}

double spaceAbove(const MarkdownBlock &block)
{
    if (block.kind != MarkdownBlock::Kind::Heading)
        return 0;
    // Adds to the gap above: a level 2 heading after a paragraph starts 10 + 22 = 32 below it.
    return block.level == 1 ? 16 : block.level == 2 ? 22 : 4;
}

} // namespace MarkdownBlockSpacing
