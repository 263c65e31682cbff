#include "Editor/Markdown/LiveMarkdownReach.h"

#include "Core/Extensions/ColorCode.h"
#include "Editor/Markdown/MarkdownFontSize.h"
#include "Editor/Markdown/MarkdownInlinePreviewRanges.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

using Span = LiveMarkdownReach::Span;
using Range = LiveMarkdownReach::Range;

// The live styling's own span patterns (plain, not Unicode-aware like the renderer's).
// Spans may run over lines, in both rule sets: a span styled one way when the view is
// filled and another at the next keystroke would flicker.
const QRegularExpression &liveColorSpanPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<span\s+style="color:\s*(#[0-9A-Fa-f]{6})">([\s\S]*?)</span>)re"));
    return pattern;
}
const QRegularExpression &liveFontSizeSpanPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<span\s+style="font-size:\s*(\d+)px">([\s\S]*?)</span>)re"));
    return pattern;
}

Span spanOf(Span::Kind kind, const QRegularExpressionMatch &match, int contentGroup)
{
    Span span;
    span.kind = kind;
    span.start = match.capturedStart();
    span.contentStart = match.capturedStart(contentGroup);
    span.contentEnd = match.capturedEnd(contentGroup);
    span.end = match.capturedEnd();
    return span;
}

QList<Span> colorSpans(const QString &text)
{
    QList<Span> spans;
    auto iterator = liveColorSpanPattern().globalMatch(text);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        const auto color = ColorCode::fromHexLenient(match.captured(1));
        if (!color)
            continue;
        Span span = spanOf(Span::Kind::color, match, 2);
        span.color = *color;
        spans.append(span);
    }
    return spans;
}

QList<Span> fontSizeSpans(const QString &text)
{
    QList<Span> spans;
    auto iterator = liveFontSizeSpanPattern().globalMatch(text);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        bool isNumber = false;
        const int size = match.captured(1).toInt(&isNumber);
        if (!isNumber)
            continue;
        Span span = spanOf(Span::Kind::fontSize, match, 2);
        span.points = MarkdownFontSize::clamped(size);
        spans.append(span);
    }
    return spans;
}

QList<Span> boldSpans(const QString &text)
{
    using Kind = MarkdownInlinePreviewRange::Kind;
    QList<Span> spans;
    const QList<MarkdownInlinePreviewRange> ranges = MarkdownInlinePreviewRanges::ranges(text);
    // Per span: opening marker, content, closing marker.
    for (qsizetype i = 0; i + 2 < ranges.size(); i += 3) {
        if (ranges.at(i + 1).kind != Kind::BoldContent)
            continue;
        Span span;
        span.start = ranges.at(i).range.location;
        span.contentStart = ranges.at(i + 1).range.location;
        span.contentEnd = ranges.at(i + 1).range.end();
        span.end = ranges.at(i + 2).range.end();
        spans.append(span);
    }
    return spans;
}

// The items of a sorted list of stretches apart from one another that meet [from, to).
template <typename Item, typename Start, typename End>
QList<Item> within(const QList<Item> &items, qsizetype from, qsizetype to, Start start, End end)
{
    auto first = std::partition_point(items.begin(), items.end(), [&](const Item &item) { return end(item) <= from; });
    QList<Item> found;
    for (auto item = first; item != items.end() && start(*item) < to; ++item)
        found.append(*item);
    return found;
}

// Where an item of the text before an edit lies after it, or nothing when the edit touched
// it; `touched` then receives the stretch of the edited text it covered.
template <typename Item, typename Move>
std::optional<Item> moved(const Item &item, qsizetype start, qsizetype end, const LiveMarkdownReach::Edit &edit,
                          Move move, QList<Range> &touched)
{
    const qsizetype delta = edit.added - edit.removed;
    // A change of as many units as it replaced moves nothing (a new block format looks like
    // one): an item it touched and still finds is unchanged, the edited blocks being restyled
    // anyway.
    if (end <= edit.position || delta == 0)
        return item;
    if (start >= edit.position + edit.removed)
        return move(item, delta);
    const qsizetype from = std::min(start, edit.position);
    const qsizetype to = end >= edit.position + edit.removed ? end + delta : edit.position + edit.added;
    touched.append({from, std::max<qsizetype>(to - from, 0)});
    return std::nullopt;
}

// The places of the items only one of the two sorted lists holds.
template <typename Item, typename Start, typename End>
void differences(const QList<Item> &before, const QList<Item> &after, Start start, End end, QList<Range> &changed)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const auto add = [&](const Item &item) { changed.append({start(item), end(item) - start(item)}); };
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && start(before.at(i)) < start(after.at(j)))) {
            add(before.at(i++));
        } else if (i == before.size() || start(after.at(j)) < start(before.at(i))) {
            add(after.at(j++));
        } else {
            if (!(before.at(i) == after.at(j))) {
                add(before.at(i));
                add(after.at(j));
            }
            ++i;
            ++j;
        }
    }
}

} // namespace

LiveMarkdownReach LiveMarkdownReach::of(const QString &text, LiveMarkdownRules rules)
{
    LiveMarkdownReach reach;
    reach.m_masks = TagParser::maskedRanges(text);
    if (rules == LiveMarkdownRules::QuickInput)
        reach.m_spans[int(Span::Kind::bold)] = boldSpans(text);
    reach.m_spans[int(Span::Kind::color)] = colorSpans(text);
    reach.m_spans[int(Span::Kind::fontSize)] = fontSizeSpans(text);
    return reach;
}

QList<Range> LiveMarkdownReach::masksWithin(qsizetype from, qsizetype to) const
{
    return within(
        m_masks, from, to, [](const Range &r) { return r.location; }, [](const Range &r) { return r.end(); });
}

QList<Span> LiveMarkdownReach::spansWithin(Span::Kind kind, qsizetype from, qsizetype to) const
{
    return within(
        m_spans[int(kind)], from, to, [](const Span &s) { return s.start; }, [](const Span &s) { return s.end; });
}

QList<Range> LiveMarkdownReach::changes(const LiveMarkdownReach &before, const LiveMarkdownReach &after,
                                        const Edit &edit)
{
    QList<Range> changed;
    QList<Range> masks;
    for (const Range &mask : before.m_masks) {
        const auto kept = moved(
            mask, mask.location, mask.end(), edit,
            [](Range r, qsizetype delta) {
                return Range{r.location + delta, r.length};
            },
            changed);
        if (kept)
            masks.append(*kept);
    }
    differences(
        masks, after.m_masks, [](const Range &r) { return r.location; }, [](const Range &r) { return r.end(); },
        changed);
    for (int kind = 0; kind < 3; ++kind) {
        QList<Span> spans;
        for (const Span &span : before.m_spans[kind]) {
            const auto kept = moved(
                span, span.start, span.end, edit,
                [](Span s, qsizetype delta) {
                    s.start += delta;
                    s.contentStart += delta;
                    s.contentEnd += delta;
                    s.end += delta;
                    return s;
                },
                changed);
            if (kept)
                spans.append(*kept);
        }
        differences(
            spans, after.m_spans[kind], [](const Span &s) { return s.start; }, [](const Span &s) { return s.end; },
            changed);
    }
    return changed;
}
