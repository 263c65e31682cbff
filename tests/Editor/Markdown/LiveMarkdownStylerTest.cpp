/*
 * Checks how Markdown text is cut into styled runs under the quick-input and focus-editor rules.
 * Small builders make the expected styles, and styleAt finds the run over one position, so a table
 * row can pin down the look of a single character. The later tests compare lists instead: runs
 * must join up over the text, a line styled alone must match the same stretch of the whole, and a
 * reach comparison must report the place of a changed span. That line-by-line styling needs a
 * reach built from the whole text first, as a line cannot see markup opened above it.
 */
#include "Editor/Markdown/LiveMarkdownStyler.h"

#include <gtest/gtest.h>

namespace {

using Style = LiveMarkdownStyle;
using Rules = LiveMarkdownStyler::Rules;

// The run ends are exclusive, so a position on a boundary belongs to the run that starts there. A
// gap has to be reported as a failure here, because the default style returned after it equals the
// plain style many cases expect and would otherwise pass.
Style styleAt(const QString &text, qsizetype position, Rules rules)
{
    const QList<LiveMarkdownStyleRun> runs = LiveMarkdownStyler::runs(text, rules);
    for (const LiveMarkdownStyleRun &run : runs) {
        if (position >= run.start && position < run.end())
            return run.style;
    }
    ADD_FAILURE() << "no run at " << position;
    return {};
}

// The foreground and background keep their defaults, and empty points mean that the style sets no
// size of its own. The other builders start from this and override only what differs.
Style font(Style::Face face, Style::Weight weight = Style::Weight::Regular, std::optional<double> points = {})
{
    Style style;
    style.face = face;
    style.weight = weight;
    style.points = points;
    return style;
}

Style hidden()
{
    Style style = font(Style::Face::Hidden);
    style.foreground = Style::Foreground::Clear;
    return style;
}

Style dimmed()
{
    Style style;
    style.foreground = Style::Foreground::Dimmed;
    return style;
}

// The colour goes together with Foreground::Custom; both fields have to be set for the expected
// style to match.
Style colored(const QColor &color, Style::Weight weight)
{
    Style style = font(Style::Face::Body, weight);
    style.foreground = Style::Foreground::Custom;
    style.color = color;
    return style;
}

Style tagged(const QString &tag)
{
    Style style = font(Style::Face::Body, Style::Weight::Medium);
    style.foreground = Style::Foreground::Tag;
    style.background = Style::Background::Tag;
    style.tag = tag;
    return style;
}

Style code()
{
    Style style = font(Style::Face::Monospace);
    style.background = Style::Background::Control;
    return style;
}

} // namespace

TEST(LiveMarkdownStyler, StylesEachRuleInBothRuleSets)
{
    const QColor red(0xFF, 0, 0);
    struct Case {
        const char *text;
        qsizetype position;
        Style quickInput;
        Style focusEditor;
    };
    // Positions count from the first character of the text. The opening tag with color:#ff0000 is
    // 28 characters long, so 0 is in the tag and 28 is the first character of the content; with
    // font-size:20px the content starts at 29. In the case holding a line break, 29 is the break
    // itself, which is coloured like the letters around it. A three-digit colour, a blank before
    // px or a missing closing tag leaves the markup plain.
    const Case cases[] = {
        {"**bold**", 0, hidden(), hidden()},
        {"**bold**", 2, font(Style::Face::Body, Style::Weight::Bold), font(Style::Face::Body, Style::Weight::Bold)},
        {"**bold**", 7, hidden(), hidden()},
        {"**a\nb**", 2, font(Style::Face::Body, Style::Weight::Bold), Style()}, // the shared bold spans cross lines
        {"*it*", 0, dimmed(), dimmed()},
        {"*it*", 1, font(Style::Face::Italic), font(Style::Face::Italic)},
        {"**a**", 2, font(Style::Face::Body, Style::Weight::Bold), font(Style::Face::Body, Style::Weight::Bold)},
        {"``", 0, Style(), Style()},
        {"`x`", 0, dimmed(), dimmed()},
        {"`x`", 1, code(), code()},
        {"a #work b", 2, tagged("work"), tagged("work")},
        {"a #work b", 7, Style(), Style()},
        {R"(<span style="color:#ff0000">x</span>)", 0, dimmed(), dimmed()},
        {R"(<span style="color:#ff0000">x</span>)", 28, colored(red, Style::Weight::Regular),
         colored(red, Style::Weight::Medium)},
        {R"(<span style="color:#ff0000">a
b</span>)",
         29, colored(red, Style::Weight::Regular), colored(red, Style::Weight::Medium)},
        {R"(<span style="color:#f00">x</span>)", 24, Style(), Style()},
        {R"(<span style="color:#ff0000">**b**</span>)", 28,
         [&] {
             // A bold marker inside a colour span takes the hidden face but keeps the span's red
             // foreground, so hidden() with its clear foreground would not match. The focus-editor
             // rules leave the marker's face alone there.
             Style s = colored(red, Style::Weight::Regular);
             s.face = Style::Face::Hidden;
             return s;
         }(),
         colored(red, Style::Weight::Medium)},
        {R"(<span style="font-size:20px">x</span>)", 0, hidden(), hidden()},
        {R"(<span style="font-size:20px">x</span>)", 29, font(Style::Face::Body, Style::Weight::Regular, 20),
         font(Style::Face::Body, Style::Weight::Regular, 20)},
        {R"(<span style="font-size:20 px">x</span>)", 30, Style(), Style()},
        {R"(<span style="color:#ff0000">x)", 27, Style(), Style()},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(styleAt(text, c.position, Rules::QuickInput), c.quickInput) << c.text << " @" << c.position;
        EXPECT_EQ(styleAt(text, c.position, Rules::FocusEditor), c.focusEditor) << c.text << " @" << c.position;
    }
}

TEST(LiveMarkdownStyler, HoldsFontSizeSpansWithinTheDrawnSizes)
{
    struct Case {
        const char *size;
        std::optional<double> points; // none: the span stays plain
    };
    // Sizes are held between 8 and 72, so 0 becomes 8 and 999999 becomes 72, while 16 passes
    // unchanged. The fourteen-digit number is not held to 72: its span gets no style.
    const Case cases[] = {{"0", 8}, {"999999", 72}, {"16", 16}, {"99999999999999", std::nullopt}};
    for (const Case &c : cases) {
        const QString text = QStringLiteral(R"(<span style="font-size:%1px">x</span>)").arg(QLatin1String(c.size));
        // The content position is searched for because the tag grows with the digits: for 16 the
        // bracket is at 28 and the content at 29.
        const Style content = styleAt(text, text.indexOf(u'>') + 1, Rules::FocusEditor);
        EXPECT_EQ(content.points, c.points) << c.size;
        // The optional is tested for presence, not for its number. Tags are hidden only when the
        // size was accepted; a rejected span shows its tag as plain body text.
        EXPECT_EQ(styleAt(text, 0, Rules::QuickInput).face, c.points ? Style::Face::Hidden : Style::Face::Body)
            << c.size;
    }
}

TEST(LiveMarkdownStyler, RunsCoverTheTextWithDistinctNeighbours)
{
    const QString text = QStringLiteral("#a **b** *c* `d` 中文");
    const QList<LiveMarkdownStyleRun> runs = LiveMarkdownStyler::runs(text, Rules::QuickInput);
    // Holds the position where the following run must start. Equal starts on the way and the
    // text's size at the end together rule out gaps and overlaps, and an empty list fails too,
    // since next would still be 0.
    qsizetype next = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].start, next);
        if (i > 0) {
            // Two neighbours of equal style should have been merged into one run.
            EXPECT_FALSE(runs[i].style == runs[i - 1].style);
        }
        next = runs[i].end();
    }
    EXPECT_EQ(next, text.size());
    EXPECT_TRUE(LiveMarkdownStyler::runs(QString(), Rules::FocusEditor).isEmpty());
}

namespace {

// The whole text's runs cut to [from, to), neighbours merged as the stretch's runs are.
QList<LiveMarkdownStyleRun> clipped(const QList<LiveMarkdownStyleRun> &runs, qsizetype from, qsizetype to)
{
    QList<LiveMarkdownStyleRun> result;
    for (const LiveMarkdownStyleRun &run : runs) {
        const qsizetype start = std::max(run.start, from);
        const qsizetype end = std::min(run.end(), to);
        // A run that only touches the stretch is dropped: a run over [0, 5) cut to [5, 9) gives
        // start 5 and end 5. Kept runs hold their offsets in the whole text.
        if (end <= start)
            continue;
        if (!result.isEmpty() && result.last().style == run.style)
            result.last().length += end - start;
        else
            result.append({start, end - start, run.style});
    }
    return result;
}

} // namespace

// A line styled from its own text and the reach of the whole text looks as it does in the
// whole text's styling: what an editor restyling only the lines an edit touched relies on.
// The cases reach over lines: spans, fences and HTML tags that hide tags, quick-input bold.
TEST(LiveMarkdownStyler, ALineStyledAloneLooksAsInTheWholeText)
{
    const QString texts[] = {
        QStringLiteral("plain #tag **b** *i* `c`\nsecond #two"),
        QStringLiteral("<span style=\"color:#ff0000\">red\nstill red #t\n</span> after #t"),
        QStringLiteral(
            "a <span style=\"font-size:20px\">big\n**bold**\nend</span>\n<span style=\"color:#00ff00\">open"),
        QStringLiteral("```\n#nottag\ncode\n```\n#tag after\n```\nunclosed #x"),
        QStringLiteral("<div\nclass=\"x\" #hidden\n> #shown\ncolor:\n#abcdef #tag"),
        QStringLiteral("**bold\nover lines** #t\n****\n**a**b**"),
        QStringLiteral("\n\n#a\n\n"),
    };
    for (const Rules rules : {Rules::QuickInput, Rules::FocusEditor}) {
        for (const QString &text : texts) {
            const QList<LiveMarkdownStyleRun> whole = LiveMarkdownStyler::runs(text, rules);
            const LiveMarkdownReach reach = LiveMarkdownReach::of(text, rules);
            qsizetype start = 0;
            // The bound includes the text's size so that the empty line after a final break is
            // tested. For the last text, of size 6, the lines start at 0, 1, 2, 5 and 6.
            while (start <= text.size()) {
                qsizetype end = text.indexOf(u'\n', start);
                if (end < 0)
                    end = text.size();
                // Passing start puts the line's runs at whole-text offsets, which makes them
                // comparable with the clipped ones. The reach carries what the line's own text
                // cannot show, such as a span opened two lines earlier.
                EXPECT_EQ(LiveMarkdownStyler::runs(QStringView(text).mid(start, end - start), start, reach, rules),
                          clipped(whole, start, end))
                    << text.toStdString() << " line at " << start;
                start = end + 1;
            }
        }
    }
}

// The reach changes an edit makes are found where they are, not where the edit is.
TEST(LiveMarkdownStyler, AReachChangeIsFoundWhereTheSpanLies)
{
    // The open span is 33 characters long and has no closing tag. Appending the seven characters
    // of the closing tag at 33 makes it reach from 0 to 40, although the edit itself touches only
    // the last line.
    const QString before = QStringLiteral("<span style=\"color:#ff0000\">a\nb\nc");
    const QString after = before + QStringLiteral("</span>");
    const QList<LiveMarkdownReach::Range> changes =
        LiveMarkdownReach::changes(LiveMarkdownReach::of(before, Rules::FocusEditor),
                                   LiveMarkdownReach::of(after, Rules::FocusEditor), {before.size(), 0, 7});
    // The span now reaching from the first line to the last, and the closing tag's own mask.
    EXPECT_TRUE(std::any_of(changes.begin(), changes.end(), [&](const LiveMarkdownReach::Range &change) {
        return change.location == 0 && change.end() == after.size();
    }));
    for (const LiveMarkdownReach::Range &change : changes)
        EXPECT_LE(change.end(), after.size());

    // An edit that leaves every span and mask where it was, moved along, changes nothing.
    const QString typed = QStringLiteral("x") + after;
    // Every offset in the new text is one higher than before. The edit, nothing removed and one
    // character added at 0, lets the comparison allow for that shift, so the moved span does not
    // count as changed.
    EXPECT_TRUE(LiveMarkdownReach::changes(LiveMarkdownReach::of(after, Rules::FocusEditor),
                                           LiveMarkdownReach::of(typed, Rules::FocusEditor), {0, 0, 1})
                    .isEmpty());
}
