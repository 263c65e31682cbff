/*
 * Checks how a memo body is judged too long and how its short preview is made. The length is an
 * estimate in rendered lines that depends on the share of CJK characters; above six lines the body
 * collapses. The preview cuts the text at about that length, then repairs what the cut left open,
 * such as colour spans, inline markers and tables, and adds dots. The repair steps are also tested
 * separately, since the preview cases show just their combined effect.
 */
#include "Editor/Markdown/MemoBodyKit.h"
#include "SelectionMarkup.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Numbers the lines from 1 and joins them without a final break, so lines(6) is exactly six lines.
QString lines(int count, const QString &line = QStringLiteral("short"))
{
    QStringList all;
    for (int i = 1; i <= count; ++i)
        all.append(line + QString::number(i));
    return all.join(u'\n');
}

} // namespace

TEST(MemoBodyKit, CollapsesExactlyAboveSixEstimatedLines)
{
    const QString thumbs = QStringLiteral("👍🏽").repeated(300); // 300 characters, 1200 UTF-16 units
    struct Case {
        const char *name;
        QString body;
        bool collapses;
    };
    // The limits imply 50 Latin or 26 CJK characters per line: 300 / 50 and 156 / 26 both give 6,
    // and one character more exceeds it. A blank line weighs 1.5, so five letters around one make
    // 6.5. The 300 emoji count as 300 characters; their 1200 UTF-16 units would make 24 lines.
    const Case cases[] = {
        {"empty", QString(), false},
        {"blank", QStringLiteral(" \n\t\n "), false},
        {"six short lines", lines(6), false},
        {"seven short lines", lines(7), true},
        {"six lines around blank-line excess", QStringLiteral("a\nb\n\nc\nd\ne"), true},
        {"surrounding blank lines are trimmed", QStringLiteral("\n\n") + lines(6) + QStringLiteral("\n\n"), false},
        {"300 Latin letters fill six lines", QString(300, u'a'), false},
        {"301 Latin letters", QString(301, u'a'), true},
        {"156 CJK characters fill six lines", QString(156, u'字'), false},
        {"157 CJK characters", QString(157, u'字'), true},
        {"characters are grapheme clusters", thumbs, false},
        {"CRLF counts an empty piece per break", QStringLiteral("a\r\nb\r\nc\r\nd"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoBodyKit::shouldCollapse(c.body), c.collapses) << c.name;
}

TEST(MemoBodyKit, CJKRatioDecidesCharactersPerLine)
{
    EXPECT_DOUBLE_EQ(MemoBodyKit::estimatedCJKRatio(QString()), 0);
    // Four of the five characters count as CJK, hence 4 / 5.
    EXPECT_DOUBLE_EQ(MemoBodyKit::estimatedCJKRatio(QStringLiteral("中文かなㄱ")), 0.8); // ㄱ is outside the ranges
    // Hangul syllables do count. A ratio of one half lies midway between 50 and 26 characters per
    // line, which gives the 38 used below.
    EXPECT_DOUBLE_EQ(MemoBodyKit::estimatedCJKRatio(QStringLiteral("한글ab")), 0.5);
    // Half CJK: 38 characters per line, so 76 characters are two lines.
    EXPECT_DOUBLE_EQ(MemoBodyKit::estimatedRenderLines(QString(38, u'中') + QString(38, u'a')), 2.0);
    // One line each for a and b plus 1.5 for the line holding just a blank.
    EXPECT_DOUBLE_EQ(MemoBodyKit::estimatedRenderLines(QStringLiteral("a\n \nb")), 3.5);
}

TEST(MemoBodyKit, PreviewKeepsAboutSixLinesAndRepairsTheCut)
{
    struct Case {
        const char *name;
        QString body;
        QString preview;
    };
    // Five lines long, so one line of text above it or one more row below it fills the six lines
    // of the preview.
    const QString table = QStringLiteral("| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |");
    // Dots mark a collapsed body even where no line was lost, as with the 6.5 estimated lines
    // around a blank one. Repairs come before the dots: the closing span tag stands in front of
    // them, and an unpaired marker goes together with the text after it and the blank before it. A
    // cut table is dropped if text precedes it, but a leading one stays, as otherwise nothing
    // would be left to show.
    const Case cases[] = {
        {"fits: unchanged, no dots", QStringLiteral("  a\nb  \n"), QStringLiteral("a\nb")},
        {"seven short lines", lines(7), lines(6) + QStringLiteral("...")},
        {"excess from a blank line keeps every line", QStringLiteral("a\nb\n\nc\nd\ne"),
         QStringLiteral("a\nb\n\nc\nd\ne...")},
        {"long Latin line", QString(400, u'a'), QString(300, u'a') + QStringLiteral("...")},
        {"long CJK line", QString(400, u'字'), QString(156, u'字') + QStringLiteral("...")},
        {"emoji are never cut apart", QStringLiteral("👍🏽").repeated(400),
         QStringLiteral("👍🏽").repeated(300) + QStringLiteral("...")},
        {"open colour span is closed", lines(5) + QStringLiteral("\n<span style=\"color: #ff0000\">red\nmore\nmore"),
         lines(5) + QStringLiteral("\n<span style=\"color: #ff0000\">red</span>...")},
        {"unpaired bold is cut", lines(5) + QStringLiteral("\nsee **this\nmore\nmore"),
         lines(5) + QStringLiteral("\nsee...")},
        {"unpaired backtick is cut", lines(5) + QStringLiteral("\nrun `cmd\nmore"), lines(5) + QStringLiteral("\nrun...")},
        {"text above a table drops the table", QStringLiteral("intro\n") + table + QStringLiteral("\n| 7 | 8 |\n| 9 | 0 |"),
         QStringLiteral("intro...")},
        {"a leading table stays", table + QStringLiteral("\n| 7 | 8 |\n| 9 | 0 |"),
         QStringLiteral("| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n| 7 | 8 |...")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemoBodyKit::collapsedPreview(c.body), c.preview) << c.name;
}

TEST(MemoBodyKit, RepairStepsOnTheirOwn)
{
    // Two opening tags without a closer get two closers; the case of the hex digits and the blank
    // after the colon make no difference.
    EXPECT_EQ(MemoBodyKit::closeOpenColorSpan(QStringLiteral("<span style=\"color:#AABBCC\">a<span style=\"color: #aabbcc\">b")),
              QStringLiteral("<span style=\"color:#AABBCC\">a<span style=\"color: #aabbcc\">b</span></span>"));
    // A closing tag of a font-size span counts; its opening tag does not.
    EXPECT_EQ(MemoBodyKit::closeOpenColorSpan(QStringLiteral("<span style=\"color: #aabbcc\">a<span style=\"font-size:20px\">b</span>")),
              QStringLiteral("<span style=\"color: #aabbcc\">a<span style=\"font-size:20px\">b</span>"));
    // The paired bold stays, and the cut starts at the lone star, taking the blank before it
    // along.
    EXPECT_EQ(MemoBodyKit::trimUnclosedInlineMarkers(QStringLiteral("**a** *b")), QStringLiteral("**a**"));
    EXPECT_EQ(MemoBodyKit::trimUnclosedInlineMarkers(QStringLiteral("a ***b")), QStringLiteral("a"));
    EXPECT_EQ(MemoBodyKit::trimUnclosedInlineMarkers(QStringLiteral("`a` b")), QStringLiteral("`a` b"));
    // Two lines with pipes are left alone; from three on, as in the next check, the table and
    // everything after it go.
    EXPECT_EQ(MemoBodyKit::truncateUnclosedTable(QStringLiteral("x\n|a|\n|b|")), QStringLiteral("x\n|a|\n|b|"));
    EXPECT_EQ(MemoBodyKit::truncateUnclosedTable(QStringLiteral("x\n|a|\n|b|\n|c|\ny")), QStringLiteral("x"));
    // A blank line above does not count as text, so this table is a leading one and is kept.
    EXPECT_EQ(MemoBodyKit::truncateUnclosedTable(QStringLiteral(" \n|a|\n|b|\n|c|")), QStringLiteral(" \n|a|\n|b|\n|c|"));
}
