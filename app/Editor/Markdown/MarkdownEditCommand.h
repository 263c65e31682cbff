/*
 * Describes a formatting request as a plain value: a kind plus the payload some kinds need. The
 * factories fill the struct by position, so the order of its fields and their arguments must
 * change together. Payloads a kind does not use are set to zero or empty, which lets the defaulted
 * equality compare commands of the same kind correctly.
 */
#pragma once

#include <QString>

// One formatting command of the Markdown editors. The payload fields are read only by the
// kinds that carry them: `headingLevel` by heading, `blockText` by insertBlock, `pointSize`
// by fontSize.
struct MarkdownEditCommand {
    enum class Kind {
        Heading,
        InsertBlock,
        FontSize,
        Bold,
        Italic,
        InlineCode,
        Link,
        Quote,
        Checklist,
        UnorderedList,
        OrderedList,
        CodeBlock,
    };

    Kind kind = Kind::Bold;
    int headingLevel = 0;
    QString blockText;
    double pointSize = 0;

    // The level is kept as passed; the editing engine holds it between 1 and 6 when it applies the
    // command.
    static MarkdownEditCommand heading(int level) { return {Kind::Heading, level, {}, 0}; }
    static MarkdownEditCommand insertBlock(const QString &block) { return {Kind::InsertBlock, 0, block, 0}; }
    // Fractions are kept here too, and rounding happens when the command is applied.
    static MarkdownEditCommand fontSize(double points) { return {Kind::FontSize, 0, {}, points}; }
    static MarkdownEditCommand bold() { return {Kind::Bold, 0, {}, 0}; }
    static MarkdownEditCommand italic() { return {Kind::Italic, 0, {}, 0}; }
    static MarkdownEditCommand inlineCode() { return {Kind::InlineCode, 0, {}, 0}; }
    static MarkdownEditCommand link() { return {Kind::Link, 0, {}, 0}; }
    static MarkdownEditCommand quote() { return {Kind::Quote, 0, {}, 0}; }
    static MarkdownEditCommand checklist() { return {Kind::Checklist, 0, {}, 0}; }
    static MarkdownEditCommand unorderedList() { return {Kind::UnorderedList, 0, {}, 0}; }
    static MarkdownEditCommand orderedList() { return {Kind::OrderedList, 0, {}, 0}; }
    static MarkdownEditCommand codeBlock() { return {Kind::CodeBlock, 0, {}, 0}; }

    friend bool operator==(const MarkdownEditCommand &, const MarkdownEditCommand &) = default;
};
