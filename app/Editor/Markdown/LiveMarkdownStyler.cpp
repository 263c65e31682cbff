#include "Editor/Markdown/LiveMarkdownStyler.h"

#include "Core/Extensions/ColorCode.h"
#include "Core/TagParser.h"
#include "Editor/Markdown/MarkdownFontSize.h"
#include "Editor/Markdown/MarkdownInlinePreviewRanges.h"

#include <QRegularExpression>
#include <functional>
#include <vector>

namespace LiveMarkdownStyler {
namespace {

using Style = LiveMarkdownStyle;
using Paint = std::function<void(Style &)>;

const QRegularExpression &boldPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\*([^\n]+?)\*\*)"));
    return pattern;
}
const QRegularExpression &italicPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?<!\*)\*([^\*\n]+?)\*(?!\*))"));
    return pattern;
}
const QRegularExpression &codePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(`([^`\n]+?)`)"));
    return pattern;
}
// Spans may run over lines, in both rule sets: a span styled one way when the view is
// filled and another at the next keystroke would flicker.
const QRegularExpression &colorSpanPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<span\s+style="color:\s*(#[0-9A-Fa-f]{6})">([\s\S]*?)</span>)re"));
    return pattern;
}
const QRegularExpression &fontSizeSpanPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"re(<span\s+style="font-size:\s*(\d+)px">([\s\S]*?)</span>)re"));
    return pattern;
}

class StyleCanvas {
public:
    explicit StyleCanvas(qsizetype length) : m_styles(size_t(length)) {}

    void paint(qsizetype start, qsizetype length, const Paint &change)
    {
        const qsizetype end = std::min<qsizetype>(start + length, qsizetype(m_styles.size()));
        for (qsizetype i = std::max<qsizetype>(start, 0); i < end; ++i)
            change(m_styles[size_t(i)]);
    }

    // Markers are the match before and after its content.
    void paintMatch(const QRegularExpressionMatch &match, int contentGroup, const Paint &markers, const Paint &content)
    {
        const qsizetype contentStart = match.capturedStart(contentGroup);
        const qsizetype contentEnd = match.capturedEnd(contentGroup);
        paint(match.capturedStart(), contentStart - match.capturedStart(), markers);
        paint(contentEnd, match.capturedEnd() - contentEnd, markers);
        paint(contentStart, contentEnd - contentStart, content);
    }

    QList<LiveMarkdownStyleRun> runs() const
    {
        QList<LiveMarkdownStyleRun> result;
        for (size_t i = 0; i < m_styles.size(); ++i) {
            if (!result.isEmpty() && result.last().style == m_styles[i])
                ++result.last().length;
            else
                result.append({qsizetype(i), 1, m_styles[i]});
        }
        return result;
    }

private:
    std::vector<Style> m_styles;
};

void setFont(Style &style, Style::Face face, Style::Weight weight, std::optional<double> points = std::nullopt)
{
    style.face = face;
    style.weight = weight;
    style.points = points;
}

const Paint hiddenMarker = [](Style &style) {
    setFont(style, Style::Face::Hidden, Style::Weight::Regular);
    style.foreground = Style::Foreground::Clear;
};
const Paint dimmedMarker = [](Style &style) { style.foreground = Style::Foreground::Dimmed; };
const Paint boldContent = [](Style &style) { setFont(style, Style::Face::Body, Style::Weight::Bold); };

void forEachMatch(const QRegularExpression &pattern, const QString &text,
                  const std::function<void(const QRegularExpressionMatch &)> &handle)
{
    auto iterator = pattern.globalMatch(text);
    while (iterator.hasNext())
        handle(iterator.next());
}

void paintTags(StyleCanvas &canvas, const QString &text)
{
    for (const TagParser::Match &match : TagParser::matches(text)) {
        const qsizetype start = match.tagRange.location - 1;
        if (start < 0 || match.tagRange.end() > text.size())
            continue;
        canvas.paint(start, match.tagRange.end() - start, [&match](Style &style) {
            setFont(style, Style::Face::Body, Style::Weight::Medium);
            style.foreground = Style::Foreground::Tag;
            style.background = Style::Background::Tag;
            style.tag = match.tag;
        });
    }
}

void paintBold(StyleCanvas &canvas, const QString &text, Rules rules)
{
    if (rules == Rules::FocusEditor) {
        forEachMatch(boldPattern(), text, [&canvas](const QRegularExpressionMatch &match) {
            canvas.paintMatch(match, 1, hiddenMarker, boldContent);
        });
        return;
    }
    for (const MarkdownInlinePreviewRange &range : MarkdownInlinePreviewRanges::ranges(text)) {
        const bool content = range.kind == MarkdownInlinePreviewRange::Kind::BoldContent;
        canvas.paint(range.range.location, range.range.length, content ? boldContent : hiddenMarker);
    }
}

void paintItalicAndCode(StyleCanvas &canvas, const QString &text)
{
    forEachMatch(italicPattern(), text, [&canvas](const QRegularExpressionMatch &match) {
        canvas.paintMatch(match, 1, dimmedMarker,
                          [](Style &style) { setFont(style, Style::Face::Italic, Style::Weight::Regular); });
    });
    forEachMatch(codePattern(), text, [&canvas](const QRegularExpressionMatch &match) {
        canvas.paintMatch(match, 1, dimmedMarker, [](Style &style) {
            setFont(style, Style::Face::Monospace, Style::Weight::Regular);
            style.background = Style::Background::Control;
        });
    });
}

void paintSpans(StyleCanvas &canvas, const QString &text, Rules rules)
{
    forEachMatch(colorSpanPattern(), text, [&canvas, rules](const QRegularExpressionMatch &match) {
        const auto color = ColorCode::fromHexLenient(match.captured(1));
        if (!color)
            return;
        canvas.paintMatch(match, 2, dimmedMarker, [&color, rules](Style &style) {
            style.foreground = Style::Foreground::Custom;
            style.color = *color;
            if (rules == Rules::FocusEditor)
                setFont(style, Style::Face::Body, Style::Weight::Medium);
        });
    });
    forEachMatch(fontSizeSpanPattern(), text, [&canvas](const QRegularExpressionMatch &match) {
        bool isNumber = false;
        const int size = match.captured(1).toInt(&isNumber);
        if (!isNumber)
            return;
        const double points = MarkdownFontSize::clamped(size);
        canvas.paintMatch(match, 2, hiddenMarker, [points](Style &style) {
            setFont(style, Style::Face::Body, Style::Weight::Regular, points);
        });
    });
}

} // namespace

QList<LiveMarkdownStyleRun> runs(const QString &text, Rules rules)
{
    StyleCanvas canvas(text.size());
    paintTags(canvas, text);
    paintBold(canvas, text, rules);
    paintItalicAndCode(canvas, text);
    paintSpans(canvas, text, rules);
    return canvas.runs();
}

} // namespace LiveMarkdownStyler
