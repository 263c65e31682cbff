#pragma once

#include "Editor/Markdown/MarkdownBlock.h"

#include <QList>
#include <QString>
#include <QStringList>

class MarkdownRenderCache;

// Cuts a memo body into a flat list of display blocks, line by line, by a fixed order of
// tests: fences, tables, callouts, date lines, headings, rules, task items, bullets,
// numbered items, quotes, paragraphs. Not CommonMark: no nesting, indentation is dropped
// (code keeps it), a line that starts with a date is a heading, and a paragraph written as
// one line is re-split at dates, list numbers, question numbers, "Day" markers and tags.
class MarkdownBlockParser {
public:
    static QList<MarkdownBlock> parseBlocks(const QString &text);

    // The source of every diagram ("mermaid" fence, any letter case) of the text, in order.
    static QStringList mermaidCodes(const QString &text);

    // The blocks a renderer draws for a memo body: attachment placeholders removed, then
    // parsed once per distinct text through the render cache.
    static QList<MarkdownBlock> displayBlocks(const QString &body);
    static QList<MarkdownBlock> displayBlocks(const QString &body, MarkdownRenderCache &cache);
};
