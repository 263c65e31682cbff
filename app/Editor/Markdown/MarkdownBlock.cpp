/*
 * Builds display blocks through one factory per kind, all of them passing through a shared helper
 * that sets the kind and the text. A factory then fills just the extra fields its kind reads.
 * Fields it leaves alone keep the struct's defaults, and the defaulted equality compares those
 * too, so two blocks built from the same arguments come out equal.
 */
#include "Editor/Markdown/MarkdownBlock.h"

namespace {

// Starts from a default block, so level is 0, checked is false and language is absent unless the
// calling factory sets them afterwards.
MarkdownBlock ofKind(MarkdownBlock::Kind kind, const QString &text = {})
{
    MarkdownBlock block;
    block.kind = kind;
    block.text = text;
    return block;
}

} // namespace

MarkdownBlock MarkdownBlock::paragraph(const QString &text)
{
    return ofKind(Kind::Paragraph, text);
}

MarkdownBlock MarkdownBlock::heading(int level, const QString &text)
{
    MarkdownBlock block = ofKind(Kind::Heading, text);
    // Stored as given, with no range check here.
    block.level = level;
    return block;
}

MarkdownBlock MarkdownBlock::bulletItem(const QString &text)
{
    return ofKind(Kind::BulletItem, text);
}

MarkdownBlock MarkdownBlock::numberedItem(const QString &number, const QString &text)
{
    MarkdownBlock block = ofKind(Kind::NumberedItem, text);
    block.number = number;
    return block;
}

MarkdownBlock MarkdownBlock::checkItem(bool checked, const QString &text)
{
    MarkdownBlock block = ofKind(Kind::CheckItem, text);
    block.checked = checked;
    return block;
}

MarkdownBlock MarkdownBlock::blockquote(const QString &text)
{
    return ofKind(Kind::Blockquote, text);
}

MarkdownBlock MarkdownBlock::calloutBlock(const MarkdownCallout &callout)
{
    MarkdownBlock block = ofKind(Kind::Callout);
    block.callout = callout;
    return block;
}

MarkdownBlock MarkdownBlock::codeBlock(const QString &code, const std::optional<QString> &language)
{
    MarkdownBlock block = ofKind(Kind::CodeBlock, code);
    block.language = language;
    return block;
}

MarkdownBlock MarkdownBlock::mermaid(const QString &source)
{
    return ofKind(Kind::Mermaid, source);
}

MarkdownBlock MarkdownBlock::tableBlock(const MarkdownTable &table)
{
    MarkdownBlock block = ofKind(Kind::Table);
    block.table = table;
    return block;
}

MarkdownBlock MarkdownBlock::horizontalRule()
{
    return ofKind(Kind::HorizontalRule);
}
