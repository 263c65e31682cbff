#pragma once

#include "Editor/Markdown/StyledText.h"

#include <QColor>
#include <QString>

class MarkdownRenderCache;

// Turns the text of one block (paragraph, heading, item, quote, callout line, table cell)
// into styled text: colour spans and font-size spans, inline Markdown, bare web addresses
// made links, a bold fallback for "**" pairs Markdown leaves as text, links in the link
// colour, and finally the search keyword highlighted. Results before highlighting are kept
// in the render cache per (normalised text, default colour).
class InlineMarkdownStyler {
public:
    // `linkColor` is the theme's accent at the time of styling; a cached text keeps the
    // link colour it was styled with.
    explicit InlineMarkdownStyler(const QColor &linkColor);
    InlineMarkdownStyler(const QColor &linkColor, MarkdownRenderCache &cache);

    StyledText inlineAttributed(const QString &text, const QColor &defaultColor,
                                const QString &highlightKeyword = QString()) const;

    // Colour spans lifted out of "**" or "*" pairs, so that a pair is never broken by span tags.
    static QString normalizeColorSpansInsideMarkdown(const QString &text, const QString &marker);
    static QString normalizeColorSpans(const QString &markedContent, const QString &marker);
    static QString wrapMarkdown(const QString &text, const QString &marker);

    // A span-free piece of text styled as Markdown in the default colour.
    StyledText markdownAttributed(const QString &piece, const QColor &defaultColor) const;
    static QString wrapBareURLsAsMarkdownLinks(const QString &text);
    void applyLinkColor(StyledText &styled) const;
    static StyledText manualBoldFallback(const QString &text, const QColor &defaultColor);
    static StyledText applyingHighlightKeyword(const StyledText &styled, const QString &keyword);

    // The cache's colour key: a stable text that tells two default colours apart.
    static QString colorKey(const QColor &color);
    static QColor highlightColor();

private:
    QColor m_linkColor;
    MarkdownRenderCache &m_cache;
};
