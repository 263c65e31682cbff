/*
 * Turns one block's Markdown source into styled text by cutting it at its colour and font-size
 * spans and parsing the pieces beside and inside them separately. Star pairs around colour spans
 * are first split so that the stars sit within the tags, and the rewritten text also serves as
 * cache key together with the default colour. On a miss, collectSpans finds the spans, and
 * appendPiece sends trimmed text through markdownAttributed, lays the span's style on top and
 * joins the results with the blanks between them. The result is stored before the keyword
 * highlight is added, so one cached entry serves different keywords.
 */
#include "Editor/Markdown/InlineMarkdownStyler.h"

#include "Core/Extensions/ColorCode.h"
#include "Core/Extensions/TextKit.h"
#include "Core/LinkDataDetector.h"
#include "Editor/Markdown/MarkdownFontSize.h"
#include "Editor/Markdown/MarkdownInlineParser.h"
#include "Editor/Markdown/MarkdownLinkSourceScanner.h"
#include "Editor/Markdown/MarkdownRegexKit.h"
#include "Editor/Markdown/MarkdownRenderCache.h"
#include "Editor/Markdown/MarkdownTextKit.h"
#include "Editor/Markdown/TextRange.h"

#include <algorithm>

namespace {

// Group 1 is the colour with its "#", group 2 the content. The lazy content ends at the first
// closing tag, so a span nested inside another one closes the outer match early.
const QRegularExpression &colorSpanPattern()
{
    static const QRegularExpression pattern =
        MarkdownRegexKit::regex(QStringLiteral("<span\\s+style=\"color:\\s*(#[0-9A-Fa-f]{6})\">([\\s\\S]*?)</span>"));
    return pattern;
}

// Group 1 is the number without "px", group 2 the content. The digits are not limited here, so a
// reader of group 1 has to cope with numbers too large for an integer.
const QRegularExpression &fontSizeSpanPattern()
{
    static const QRegularExpression pattern =
        MarkdownRegexKit::regex(QStringLiteral("<span\\s+style=\"font-size:\\s*(\\d+)px\">([\\s\\S]*?)</span>"));
    return pattern;
}

// The content needs at least one character, so "****" alone is no pair. It may run over line
// breaks.
const QRegularExpression &boldPairPattern()
{
    static const QRegularExpression pattern = MarkdownRegexKit::regex(QStringLiteral("\\*\\*([\\s\\S]+?)\\*\\*"));
    return pattern;
}

// One of colorHex and fontSizePx is set, never both, so a caller that finds no colour may read the
// size directly. For <span style="color: #FF0000">ab</span> at offset 0, range is 0 with length 38
// and contentRange is 29 with length 2.
struct SpanMatch {
    TextRange range;
    TextRange contentRange;
    std::optional<QString> colorHex;   // a colour span
    std::optional<qint64> fontSizePx; // a font-size span
};

// Returns the spans of both kinds ordered by start. Spans of different kinds may overlap when they
// are nested; the caller has to drop the inner ones.
QList<SpanMatch> collectSpans(const QString &text)
{
    QList<SpanMatch> spans;
    // No span can start after the last closing tag: searching only up to it keeps bodies
    // with many unclosed opening tags from costing the square of their length.
    const qsizetype lastClosing = text.lastIndexOf(QStringLiteral("</span>"));
    if (lastClosing < 0)
        return spans;
    // The 7 is the length of "</span>", which keeps the last closing tag inside the view. The view
    // starts where the text does, so captured offsets are offsets into the text as well.
    const QStringView searched = QStringView(text).left(lastClosing + 7);
    const auto rangeOf = [](const QRegularExpressionMatch &m, int group) {
        return TextRange{m.capturedStart(group), m.capturedLength(group)};
    };
    for (auto it = colorSpanPattern().globalMatch(searched); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spans.append({rangeOf(m, 0), rangeOf(m, 2), m.captured(1), std::nullopt});
    }
    for (auto it = fontSizeSpanPattern().globalMatch(searched); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A number beyond 64 bits is no span; its tags stay text.
        if (const std::optional<qint64> px = MarkdownTextKit::parseDecimal(m.captured(1)))
            spans.append({rangeOf(m, 0), rangeOf(m, 2), std::nullopt, px});
    }
    // The two scans each deliver their matches in order, but one after the other, and the caller's
    // cursor needs a single front-to-back sequence.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const SpanMatch &a, const SpanMatch &b) { return a.range.location < b.range.location; });
    return spans;
}

// The blanks Markdown trims from the edges of a paragraph.
bool isParagraphEdgeBlank(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Blanks and line breaks as Markdown shows them between two words: blanks as written, a
// line break as a blank or, after two blanks, as a line break, a blank line as a paragraph
// break.
StyledText shownBlanks(QStringView blanks, const QColor &defaultColor)
{
    if (blanks.isEmpty())
        return {};
    // Blanks alone would be trimmed away as paragraph edges, so they are parsed between two
    // letters that stand in for the neighbouring words and are cut off again below.
    const QString shown =
        MarkdownInlineParser::parse(u'x' + blanks.toString() + u'x', MarkdownInlineParser::Syntax::Full).text();
    TextStyle plain;
    plain.foreground = defaultColor;
    return StyledText(shown.mid(1, shown.size() - 2), plain);
}

// Takes its argument by value because QString::remove edits in place. "a**b" becomes "ab", and an
// odd star stays: "a***" becomes "a*".
QString withoutBoldMarkers(QString text)
{
    return text.remove(QStringLiteral("**"));
}

} // namespace

InlineMarkdownStyler::InlineMarkdownStyler(const QColor &linkColor)
    : InlineMarkdownStyler(linkColor, MarkdownRenderCache::shared())
{
}

// The cache is held by reference, so it must outlive the styler.
InlineMarkdownStyler::InlineMarkdownStyler(const QColor &linkColor, MarkdownRenderCache &cache)
    : m_linkColor(linkColor)
    , m_cache(cache)
{
}

QString InlineMarkdownStyler::colorKey(const QColor &color)
{
    // The format includes the alpha channel. Plain "#RRGGBB" would give two colours that differ
    // only in opacity the same cache entry.
    return color.name(QColor::HexArgb);
}

QColor InlineMarkdownStyler::highlightColor()
{
    return QColor::fromRgbF(1.0f, 0.92f, 0.4f, 1.0f);
}

StyledText InlineMarkdownStyler::inlineAttributed(const QString &text, const QColor &defaultColor,
                                                  const QString &highlightKeyword) const
{
    // The "**" pass has to come first. The single-star pattern also matches a whole "**…**" pair,
    // with one star left at each end of its content; run first on a pair around a colour span, it
    // would wrap those stars into "***" outside the span.
    const QString boldNormalized = normalizeColorSpansInsideMarkdown(text, QStringLiteral("**"));
    const QString normalized = normalizeColorSpansInsideMarkdown(boldNormalized, QStringLiteral("*"));
    const QString key = colorKey(defaultColor);
    // The keyword is not part of the key, so the highlight is laid on after the lookup, just as it
    // is after a fresh build.
    if (std::optional<StyledText> cached = m_cache.attributed(normalized, key))
        return applyingHighlightKeyword(*cached, highlightKeyword);

    StyledText result;
    StyledText heldBlanks; // the last piece's trailing blanks, shown only when more text follows
    // Markdown trims each piece like a paragraph, so the blanks at its edges are taken off
    // first and put back as they show between two words.
    const auto appendPiece = [&](const TextRange &range, const std::function<void(TextStyle &)> &spanStyle) {
        const QStringView piece = QStringView(normalized).mid(range.location, range.length);
        const QStringView inner = TextKit::trimmedView(piece, isParagraphEdgeBlank);
        const auto blanks = [&](QStringView written) {
            StyledText shown = shownBlanks(written, defaultColor);
            // Blanks take the span's style too, so a font-size span also sizes the blanks at its
            // edges. Text outside spans passes an empty function, which must not be called.
            if (spanStyle)
                shown.restyleAll(spanStyle);
            return shown;
        };
        // A piece of blanks alone has no text to style. Before the first text it is dropped like
        // the start of a paragraph; later it joins the held blanks until more text follows.
        if (inner.isEmpty()) {
            if (!result.isEmpty())
                heldBlanks.append(blanks(piece));
            return;
        }
        StyledText styled = markdownAttributed(inner.toString(), defaultColor);
        // The span's style goes on after the Markdown styling and therefore wins: a colour span
        // also recolours links inside it, and a font-size span replaces the size set by
        // manualBoldFallback.
        if (spanStyle)
            styled.restyleAll(spanStyle);
        // With "a <span…>b</span> c" the pieces are "a ", "b" and " c". The blank after "a" is
        // held and added before "b", the one before "c" is added as a leading blank, and the
        // result reads "a b c".
        if (!result.isEmpty()) {
            result.append(heldBlanks);
            result.append(blanks(piece.left(inner.data() - piece.data())));
        }
        result.append(styled);
        // inner is a view into piece, so the pointer difference is the number of leading blanks.
        // What is held after the last piece is never appended, which trims the end of the block.
        heldBlanks = blanks(piece.mid(inner.data() - piece.data() + inner.size()));
    };
    // End of the last span shown. Text from here to the next span, or to the end, has not been
    // emitted yet.
    qsizetype cursor = 0;
    for (const SpanMatch &span : collectSpans(normalized)) {
        // A span that begins inside an earlier one is already shown as that one's content.
        if (span.range.location < cursor)
            continue;
        if (cursor < span.range.location)
            appendPiece({cursor, span.range.location - cursor}, {});
        if (span.colorHex) {
            // A colour that cannot be read falls back to the default colour; the tags are still
            // hidden.
            const QColor color = ColorCode::fromHexLenient(*span.colorHex).value_or(defaultColor);
            appendPiece(span.contentRange, [&color](TextStyle &style) { style.foreground = color; });
        } else {
            // The pixel number is used as a point size unchanged, apart from being clamped.
            const double points = MarkdownFontSize::clamped(double(*span.fontSizePx));
            appendPiece(span.contentRange, [points](TextStyle &style) { style.fontSize = points; });
        }
        cursor = span.range.end();
    }
    if (cursor < normalized.size())
        appendPiece({cursor, normalized.size() - cursor}, {});

    m_cache.storeAttributed(result, normalized, key);
    return applyingHighlightKeyword(result, highlightKeyword);
}

// Rewrites the inside of each marker pair and copies the text between pairs as it is. With "**",
// the text "**a <span…>b</span>**" becomes "**a **<span…>**b**</span>", so cutting at the span
// leaves complete pairs on both sides.
QString InlineMarkdownStyler::normalizeColorSpansInsideMarkdown(const QString &text, const QString &marker)
{
    // A single star may neither follow nor precede another star.
    static const QRegularExpression starPairs =
        MarkdownRegexKit::regex(QStringLiteral("(?<!\\*)\\*([\\s\\S]+?)\\*(?!\\*)"));
    // Stars are operators in a regular expression, so a marker has to be escaped before it goes
    // into a pattern.
    const QString escaped = QRegularExpression::escape(marker);
    const QRegularExpression pairs = marker == u"*"
        ? starPairs
        : marker == u"**" ? boldPairPattern()
                          : MarkdownRegexKit::regex(escaped + QStringLiteral("([\\s\\S]+?)") + escaped);
    QString result;
    qsizetype copied = 0;
    for (auto it = pairs.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(copied, m.capturedStart(0) - copied);
        result += normalizeColorSpans(m.captured(1), marker);
        copied = m.capturedEnd(0);
    }
    // A match holds two markers and at least one character, so its end is above 0 and a zero here
    // means that nothing matched.
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

// Expects the content of a pair without its outer markers and gives the text before, inside,
// between and after the colour spans markers of their own. Without a span it just puts the markers
// back.
QString InlineMarkdownStyler::normalizeColorSpans(const QString &markedContent, const QString &marker)
{
    QString result;
    qsizetype cursor = 0;
    bool found = false;
    for (auto it = colorSpanPattern().globalMatch(markedContent); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found = true;
        result += wrapMarkdown(markedContent.mid(cursor, m.capturedStart(0) - cursor), marker);
        // The tag is written with a single blank after "color:", whatever the source had. It has
        // to keep matching colorSpanPattern, because the next marker pass and collectSpans search
        // the rewritten text.
        result += QStringLiteral("<span style=\"color: ") + m.captured(1) + QStringLiteral("\">")
            + wrapMarkdown(m.captured(2), marker) + QStringLiteral("</span>");
        cursor = m.capturedEnd(0);
    }
    if (!found)
        return wrapMarkdown(markedContent, marker);
    result += wrapMarkdown(markedContent.mid(cursor), marker);
    return result;
}

QString InlineMarkdownStyler::wrapMarkdown(const QString &text, const QString &marker)
{
    // Empty text gets no markers; otherwise a span at the edge of a pair would leave a visible
    // "****" beside it.
    return text.isEmpty() ? QString() : marker + text + marker;
}

// Tries up to three readings and takes the first whose shown text has no "**" left: full Markdown,
// inline Markdown that keeps whitespace, then pairs matched by hand. The last one serves pairs
// such as "**a **", where a blank stands before the closing marker.
StyledText InlineMarkdownStyler::markdownAttributed(const QString &piece, const QColor &defaultColor) const
{
    using Syntax = MarkdownInlineParser::Syntax;
    const QString prepared = wrapBareURLsAsMarkdownLinks(piece);
    const auto styled = [&](Syntax syntax) {
        StyledText result = MarkdownInlineParser::parse(prepared, syntax);
        // The default colour covers the whole text, so it must be set before the link colour.
        result.restyleAll([&defaultColor](TextStyle &style) { style.foreground = defaultColor; });
        applyLinkColor(result);
        return result;
    };
    const StyledText full = styled(Syntax::Full);
    if (!full.text().contains(QStringLiteral("**")))
        return full;
    const StyledText preserving = styled(Syntax::InlineOnlyPreservingWhitespace);
    if (!preserving.text().contains(QStringLiteral("**")))
        return preserving;
    return manualBoldFallback(prepared, defaultColor);
}

QString InlineMarkdownStyler::wrapBareURLsAsMarkdownLinks(const QString &text)
{
    const LinkDataDetector *detector = LinkDataDetector::shared();
    if (!detector)
        return text;
    const QList<LinkDataDetector::Match> matches = detector->matches(text);
    if (matches.isEmpty())
        return text;
    // Addresses inside a written link (its label or target) or an autolink stay as they are:
    // wrapping "a@b.c" in "[x](mailto:a@b.c)" would break the link around it.
    const QList<TextRange> links = MarkdownLinkSourceScanner::linkRanges(text);
    auto nextLink = links.cbegin();
    // Built front to back in one pass: replacing inside the text would move its tail once per link.
    QString result;
    qsizetype copied = 0;
    for (const LinkDataDetector::Match &match : matches) {
        const qsizetype location = match.location;
        const qsizetype length = match.length;
        // Skips a match that overlaps one already wrapped, is empty or reaches past the text,
        // since copying from it would repeat or misplace text.
        if (location < copied || length < 1 || location + length > text.size())
            continue;
        // Links that end before this match cannot meet a later one either, so the iterator only
        // moves forward. This relies on matches and links both being in text order.
        while (nextLink != links.cend() && nextLink->end() <= location)
            ++nextLink;
        if (nextLink != links.cend() && nextLink->location < location + length)
            continue;
        // Already the target of a Markdown link.
        if (location >= 2 && QStringView(text).mid(location - 2, 2) == u"](")
            continue;
        // The label of a Markdown link ("[https://…](https://…)"): the detector may read the
        // label and the target as one address, and wrapping it would break the link.
        const QStringView matched = QStringView(text).mid(location, length);
        if (location >= 1 && text.at(location - 1) == u'['
            && (matched.contains(u"](") || QStringView(text).mid(location + length, 2) == u"]("))
            continue;
        result += QStringView(text).mid(copied, location - copied);
        result += u'[';
        result += matched;
        result += u"](";
        result += matched;
        result += u')';
        copied = location + length;
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

void InlineMarkdownStyler::applyLinkColor(StyledText &styled) const
{
    // The ranges are gathered first so that the text is not restyled while its runs are being
    // walked.
    QList<TextRange> linked;
    for (const StyledRun &run : styled.runs()) {
        if (!run.style.link.isEmpty())
            linked.append({run.start, run.length});
    }
    if (!linked.isEmpty())
        styled.restyle(linked, [this](TextStyle &style) { style.foreground = m_linkColor; });
}

StyledText InlineMarkdownStyler::manualBoldFallback(const QString &text, const QColor &defaultColor)
{
    TextStyle plain;
    plain.foreground = defaultColor;
    TextStyle bold = plain;
    bold.bold = true;
    // A fixed size, which a surrounding font-size span overrides afterwards in appendPiece.
    bold.fontSize = 14;

    StyledText result;
    qsizetype cursor = 0;
    for (auto it = boldPairPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // This stretch cannot contain "**": an earlier marker would itself have opened the pair.
        // Only the text after the last pair can hold a leftover one.
        result.append(text.mid(cursor, m.capturedStart(0) - cursor), plain);
        result.append(m.captured(1), bold);
        cursor = m.capturedEnd(0);
    }
    if (cursor == 0)
        return StyledText(withoutBoldMarkers(text), plain);
    result.append(withoutBoldMarkers(text.mid(cursor)), plain);
    return result;
}

// Returns a highlighted copy and leaves the given text alone. A keyword of blanks highlights
// nothing.
StyledText InlineMarkdownStyler::applyingHighlightKeyword(const StyledText &styled, const QString &keyword)
{
    const QString needle = TextKit::trimWhitespaceAndNewlines(keyword);
    if (needle.isEmpty())
        return styled;
    StyledText highlighted = styled;
    const QString &text = styled.text();
    // The boundaries must be in ascending order for the binary search below.
    const QList<qsizetype> boundaries = TextKit::graphemeBoundaries(text);
    const auto isBoundary = [&boundaries](qsizetype position) {
        return std::binary_search(boundaries.begin(), boundaries.end(), position);
    };
    QList<TextRange> hits;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype found = text.indexOf(needle, position, Qt::CaseInsensitive);
        if (found < 0)
            break;
        // Only whole characters match: "e" does not highlight half of "é" written as e + accent.
        if (isBoundary(found) && isBoundary(found + needle.size())) {
            hits.append({found, needle.size()});
            position = found + needle.size();
        } else {
            // Moves one unit rather than a whole keyword, so that a valid match overlapping the
            // rejected one is still found.
            position = found + 1;
        }
    }
    const QColor background = highlightColor();
    // Sets the background alone, so link colours, bold and sizes stay visible under the highlight.
    highlighted.restyle(hits, [&background](TextStyle &style) { style.background = background; });
    return highlighted;
}
