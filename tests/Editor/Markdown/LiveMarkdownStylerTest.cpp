#include "Editor/Markdown/LiveMarkdownStyler.h"

#include <gtest/gtest.h>

namespace {

using Style = LiveMarkdownStyle;
using Rules = LiveMarkdownStyler::Rules;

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
        {R"(<span style="color:#ff0000">x</span>)", 28,
         colored(red, Style::Weight::Regular), colored(red, Style::Weight::Medium)},
        {R"(<span style="color:#ff0000">a
b</span>)", 29, colored(red, Style::Weight::Regular), colored(red, Style::Weight::Medium)},
        {R"(<span style="color:#f00">x</span>)", 24, Style(), Style()},
        {R"(<span style="color:#ff0000">**b**</span>)", 28,
         [&] { Style s = colored(red, Style::Weight::Regular); s.face = Style::Face::Hidden; return s; }(),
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
    const Case cases[] = {{"0", 8}, {"999999", 72}, {"16", 16}, {"99999999999999", std::nullopt}};
    for (const Case &c : cases) {
        const QString text = QStringLiteral(R"(<span style="font-size:%1px">x</span>)").arg(QLatin1String(c.size));
        const Style content = styleAt(text, text.indexOf(u'>') + 1, Rules::FocusEditor);
        EXPECT_EQ(content.points, c.points) << c.size;
        EXPECT_EQ(styleAt(text, 0, Rules::QuickInput).face,
                  c.points ? Style::Face::Hidden : Style::Face::Body) << c.size;
    }
}

TEST(LiveMarkdownStyler, RunsCoverTheTextWithDistinctNeighbours)
{
    const QString text = QStringLiteral("#a **b** *c* `d` 中文");
    const QList<LiveMarkdownStyleRun> runs = LiveMarkdownStyler::runs(text, Rules::QuickInput);
    qsizetype next = 0;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].start, next);
        if (i > 0) {
            EXPECT_FALSE(runs[i].style == runs[i - 1].style);
        }
        next = runs[i].end();
    }
    EXPECT_EQ(next, text.size());
    EXPECT_TRUE(LiveMarkdownStyler::runs(QString(), Rules::FocusEditor).isEmpty());
}
