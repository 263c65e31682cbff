#pragma once

#include "Core/MarkdownTable.h"
#include "Editor/Markdown/MarkdownCallout.h"

#include <QString>
#include <optional>

// One display block of a memo body. Texts stay raw inline Markdown; each kind reads only
// its own fields:
//   paragraph, bullet item, blockquote: `text`
//   heading: `level` (1 to 3) and `text`
//   numbered item: `number` (the digits as written) and `text`
//   check item: `checked` and `text`
//   callout: `callout`
//   code block: `text` (the code lines as written) and `language` (absent when unnamed)
//   mermaid: `text` (the diagram source)
//   table: `table`
struct MarkdownBlock {
    enum class Kind {
        Paragraph,
        Heading,
        BulletItem,
        NumberedItem,
        CheckItem,
        Blockquote,
        Callout,
        CodeBlock,
        Mermaid,
        Table,
        HorizontalRule,
    };

    Kind kind = Kind::Paragraph;
    QString text;
    int level = 0;
    QString number;
    bool checked = false;
    std::optional<QString> language;
    MarkdownCallout callout;
    MarkdownTable table;

    static MarkdownBlock paragraph(const QString &text);
    static MarkdownBlock heading(int level, const QString &text);
    static MarkdownBlock bulletItem(const QString &text);
    static MarkdownBlock numberedItem(const QString &number, const QString &text);
    static MarkdownBlock checkItem(bool checked, const QString &text);
    static MarkdownBlock blockquote(const QString &text);
    static MarkdownBlock calloutBlock(const MarkdownCallout &callout);
    static MarkdownBlock codeBlock(const QString &code, const std::optional<QString> &language);
    static MarkdownBlock mermaid(const QString &source);
    static MarkdownBlock tableBlock(const MarkdownTable &table);
    static MarkdownBlock horizontalRule();

    friend bool operator==(const MarkdownBlock &, const MarkdownBlock &) = default;
};
