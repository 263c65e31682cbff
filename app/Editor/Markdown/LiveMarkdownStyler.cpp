/*
 * Computes the live look of some lines of an editor's text as a list of runs that covers them
 * without gaps. Rules add paints, which are stretches with a look and a layer in offsets of the
 * whole text. Tags, italic, code and the focus editor's bold are searched in the lines themselves;
 * colour, font-size and quick-input bold spans come from the LiveMarkdownReach, because they may
 * begin or end outside the lines. sweep then clips the paints, applies them in layer order and
 * merges equal neighbours. The reach must have been built from the same text and with the same
 * rules.
 */
#include "Editor/Markdown/LiveMarkdownStyler.h"

#include "Core/TagParser.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace LiveMarkdownStyler {
namespace {

using Style = LiveMarkdownStyle;
using Span = LiveMarkdownReach::Span;

// The content excludes line breaks, so in the focus editor an unclosed "**" cannot turn the
// following lines bold.
const QRegularExpression &boldPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\*([^\n]+?)\*\*)"));
    return pattern;
}
// The content holds no star and the outer stars may not touch another one, so "**a**" is not taken
// for italic.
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

// What one rule does to the stretch it covers. The rules are applied in this order, so a
// later one wins where two overlap; matches of one rule never overlap.
enum class Layer { tag, bold, italic, code, color, fontSize };
// Says how a stretch is drawn, while Layer says when. Markers and content of one match share a
// layer but differ in look.
enum class Look { tag, hiddenMarker, dimmedMarker, bold, italic, code, color, fontSize };

// Covers [start, end) in offsets of the whole text. tag, color and points are read for the look of
// the same name only; the marker paints of a span may carry them without effect.
struct Paint {
    qsizetype start = 0;
    qsizetype end = 0;
    Layer layer = Layer::tag;
    Look look = Look::tag;
    QString tag{};
    QColor color{};
    double points = 0;
};

// Callers that go through addMatch leave look and range at their defaults, since addMatch fills
// them in for each part.
Paint paintOf(Layer layer, Look look = Look::tag, qsizetype start = 0, qsizetype end = 0)
{
    Paint paint;
    paint.start = start;
    paint.end = end;
    paint.layer = layer;
    paint.look = look;
    return paint;
}

// Replaces face, weight and size together, so fonts of different rules do not combine: italic
// inside bold becomes regular italic, not bold italic.
void setFont(Style &style, Style::Face face, Style::Weight weight, std::optional<double> points = std::nullopt)
{
    style.face = face;
    style.weight = weight;
    style.points = points;
}

// Changes only the fields its look is about; the others keep what lower layers set. A dimmed
// marker, for example, keeps the font below it.
void apply(const Paint &paint, Rules rules, Style &style)
{
    switch (paint.look) {
    case Look::tag:
        setFont(style, Style::Face::Body, Style::Weight::Medium);
        style.foreground = Style::Foreground::Tag;
        style.background = Style::Background::Tag;
        style.tag = paint.tag;
        break;
    case Look::hiddenMarker:
        setFont(style, Style::Face::Hidden, Style::Weight::Regular);
        style.foreground = Style::Foreground::Clear;
        break;
    case Look::dimmedMarker: style.foreground = Style::Foreground::Dimmed; break;
    case Look::bold: setFont(style, Style::Face::Body, Style::Weight::Bold); break;
    case Look::italic: setFont(style, Style::Face::Italic, Style::Weight::Regular); break;
    case Look::code:
        setFont(style, Style::Face::Monospace, Style::Weight::Regular);
        style.background = Style::Background::Control;
        break;
    case Look::color:
        style.foreground = Style::Foreground::Custom;
        style.color = paint.color;
        // Here the content's font is replaced as well, which drops bold, italic or monospace from
        // lower layers. In the quick input they stay, since only the colour changes.
        if (rules == Rules::FocusEditor)
            setFont(style, Style::Face::Body, Style::Weight::Medium);
        break;
    case Look::fontSize: setFont(style, Style::Face::Body, Style::Weight::Regular, paint.points); break;
    }
}

// The paints of one match: its markers (the match outside its content) and its content.
void addMatch(std::vector<Paint> &paints, Paint base, qsizetype start, qsizetype contentStart, qsizetype contentEnd,
              qsizetype end, Look markers, Look content)
{
    // "**ab**" at offset 10 gives markers at [10, 12) and [14, 16) and content at [12, 14). The
    // three parts never overlap, so their order within the layer does not matter.
    for (const auto &[from, to, look] : {std::tuple{start, contentStart, markers}, std::tuple{contentEnd, end, markers},
                                         std::tuple{contentStart, contentEnd, content}}) {
        if (to <= from)
            continue;
        base.start = from;
        base.end = to;
        base.look = look;
        paints.push_back(base);
    }
}

// The pattern must capture its content as group 1. Match offsets count from the start of the
// lines, and adding from turns them into offsets of the whole text.
void addPattern(std::vector<Paint> &paints, const QRegularExpression &pattern, QStringView lines, qsizetype from,
                Layer layer, Look markers, Look content)
{
    auto iterator = pattern.globalMatch(lines);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        addMatch(paints, paintOf(layer), from + match.capturedStart(), from + match.capturedStart(1),
                 from + match.capturedEnd(1), from + match.capturedEnd(), markers, content);
    }
}

// Spans are already in offsets of the whole text and may stick out of the lines; sweep clips them.
void addSpans(std::vector<Paint> &paints, const QList<Span> &spans, Layer layer, Look markers, Look content)
{
    for (const Span &span : spans) {
        Paint base = paintOf(layer);
        base.color = span.color;
        base.points = span.points;
        addMatch(paints, base, span.start, span.contentStart, span.contentEnd, span.end, markers, content);
    }
}

// Tags of the lines, looked for with the reach's masks blanked out.
void addTags(std::vector<Paint> &paints, QStringView lines, qsizetype from, const LiveMarkdownReach &reach)
{
    // Masked characters are overwritten rather than removed, so the copy keeps its length and a
    // match offset still points at the same character. Line breaks are kept so that lines do not
    // run together.
    QString masked = lines.toString();
    const qsizetype to = from + lines.size();
    for (const LiveMarkdownReach::Range &mask : reach.masksWithin(from, to)) {
        // A mask may begin before the lines or end after them, so the loop is held to the part
        // they share.
        for (qsizetype i = std::max(mask.location, from); i < std::min(mask.end(), to); ++i) {
            QChar &c = masked[i - from];
            if (c != u'\n' && c != u'\r')
                c = u' ';
        }
    }
    for (const TagParser::Match &match : TagParser::matchesOfMasked(masked, 0, masked.size())) {
        // tagRange leaves out the character in front of the tag, which is to be painted too. A
        // match without room for it, or one reaching past the lines, is skipped.
        const qsizetype start = match.tagRange.location - 1;
        if (start < 0 || match.tagRange.end() > masked.size())
            continue;
        Paint paint = paintOf(Layer::tag, Look::tag, from + start, from + match.tagRange.end());
        paint.tag = match.tag;
        paints.push_back(paint);
    }
}

// The styles of [from, to) from paints that may reach outside it, merged into runs.
QList<LiveMarkdownStyleRun> sweep(std::vector<Paint> &paints, qsizetype from, qsizetype to, Rules rules)
{
    QList<LiveMarkdownStyleRun> result;
    if (to <= from)
        return result;
    // The start or the end of one paint. Events point into paints, so that vector must not grow or
    // be reordered while they are in use.
    struct Event {
        qsizetype at;
        bool opens;
        const Paint *paint;
    };
    std::vector<Event> events;
    events.reserve(paints.size() * 2);
    for (Paint &paint : paints) {
        paint.start = std::max(paint.start, from);
        paint.end = std::min(paint.end, to);
        // Paints outside the range or empty after clipping get no events. This also guarantees
        // that a paint's opening lies before its closing.
        if (paint.end <= paint.start)
            continue;
        events.push_back({paint.start, true, &paint});
        events.push_back({paint.end, false, &paint});
    }
    // Events at the same place may come in any order: a paint never opens and closes at one place,
    // and no run is written until all events there are done.
    std::sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.at < b.at; });
    // The paints over the current stretch, in the order they apply.
    std::vector<const Paint *> active;
    const auto order = [](const Paint *a, const Paint *b) { return a->layer < b->layer; };
    const auto append = [&](qsizetype start, qsizetype end) {
        if (end <= start)
            return;
        Style style;
        // A style starts from the defaults and is built up from the lowest layer, so a stretch
        // without paints becomes a plain run.
        for (const Paint *paint : active)
            apply(*paint, rules, style);
        // Equal neighbours are joined. Two different tags side by side stay apart, because the
        // tag's name is part of the style.
        if (!result.isEmpty() && result.last().style == style)
            result.last().length += end - start;
        else
            result.append({start, end - start, style});
    };
    // Everything before this offset is already covered by runs.
    qsizetype at = from;
    for (size_t i = 0; i < events.size();) {
        const qsizetype next = events[i].at;
        // Writes the stretch up to this place with the paints active so far, before the events
        // here change them.
        append(at, next);
        at = next;
        for (; i < events.size() && events[i].at == next; ++i) {
            // Inserting by layer keeps the paints in the order they apply, whatever the order they
            // opened in.
            if (events[i].opens)
                active.insert(std::upper_bound(active.begin(), active.end(), events[i].paint, order), events[i].paint);
            else
                active.erase(std::find(active.begin(), active.end(), events[i].paint));
        }
    }
    // The rest after the last event, or the whole range when there were no paints.
    append(at, to);
    return result;
}

} // namespace

// from is the offset of the lines in the text the reach was built from. The lines should be whole
// ones: the patterns stay within a line, and a cut in the middle could hide one of its markers.
QList<LiveMarkdownStyleRun> runs(QStringView lines, qsizetype from, const LiveMarkdownReach &reach, Rules rules)
{
    const qsizetype to = from + lines.size();
    std::vector<Paint> paints;
    addTags(paints, lines, from, reach);
    // A reach built for the focus editor holds no bold spans, so bold is searched in the lines
    // here.
    if (rules == Rules::FocusEditor)
        addPattern(paints, boldPattern(), lines, from, Layer::bold, Look::hiddenMarker, Look::bold);
    else
        addSpans(paints, reach.spansWithin(Span::Kind::bold, from, to), Layer::bold, Look::hiddenMarker, Look::bold);
    addPattern(paints, italicPattern(), lines, from, Layer::italic, Look::dimmedMarker, Look::italic);
    addPattern(paints, codePattern(), lines, from, Layer::code, Look::dimmedMarker, Look::code);
    addSpans(paints, reach.spansWithin(Span::Kind::color, from, to), Layer::color, Look::dimmedMarker, Look::color);
    addSpans(paints, reach.spansWithin(Span::Kind::fontSize, from, to), Layer::fontSize, Look::hiddenMarker,
             Look::fontSize);
    return sweep(paints, from, to, rules);
}

// Styles a whole text at once, building its reach on the way. Callers that restyle a few lines use
// the other overload with a reach they already have.
QList<LiveMarkdownStyleRun> runs(const QString &text, Rules rules)
{
    return runs(QStringView(text), 0, LiveMarkdownReach::of(text, rules), rules);
}

} // namespace LiveMarkdownStyler
