/*
 * Covers the two ways a search result is presented. Text with >>> and <<< around its hits becomes
 * styled text without the markers, and a search that hit no text gets a line naming the matching
 * tags or else the query itself.
 */
#include "Editor/Markdown/SearchSnippetKit.h"
#include "SelectionMarkup.h"

#include <gtest/gtest.h>

TEST(SearchSnippetKit, MarkersBecomeHighlightedRuns)
{
    const QColor yellow(255, 200, 0);
    const QColor label(20, 20, 20);
    const auto isHit = [](const TextStyle &style) { return style.background.has_value(); };

    const StyledText plain = SearchSnippetKit::highlightedByMarkers(QStringLiteral("no hits"), yellow, label);
    EXPECT_EQ(plain, StyledText(QStringLiteral("no hits")));

    const StyledText two = SearchSnippetKit::highlightedByMarkers(
        QStringLiteral("...a >>>跑步<<< b >>>Run<<< c..."), yellow, label);
    EXPECT_EQ(two.text(), QStringLiteral("...a 跑步 b Run c..."));
    // Five runs: three plain stretches with the two hits between them.
    EXPECT_EQ(two.runs().size(), 5);
    EXPECT_EQ(two.textsWhere(isHit), (QStringList{QStringLiteral("跑步"), QStringLiteral("Run")}));
    // "...a " is five characters long, so index 5 is the first character of the first hit.
    const TextStyle hit = two.styleAt(5);
    EXPECT_EQ(hit.foreground, label);
    // The background is the given yellow with its alpha lowered; the tolerance allows for rounding
    // in QColor.
    EXPECT_NEAR(hit.background->alphaF(), 0.18, 0.01);
    EXPECT_EQ(hit.background->red(), 255);

    const StyledText unpaired = SearchSnippetKit::highlightedByMarkers(QStringLiteral("a >>>b<<< c >>>d"), yellow, label);
    // The last opener has no closer, so it stays visible and starts no highlight.
    EXPECT_EQ(unpaired.text(), QStringLiteral("a b c >>>d"));
    EXPECT_EQ(unpaired.textsWhere(isHit), QStringList{QStringLiteral("b")});
}

TEST(SearchSnippetKit, TagFallbackNamesVisibleMatchingTags)
{
    const QStringList tags = {QStringLiteral("Running"), QStringLiteral("_run_import"), QStringLiteral("读书"),
                              QStringLiteral("晨跑/run")};
    // Matching ignores case and accepts a part of the tag. "_run_import" contains the query as
    // well, but is left out as a hidden tag.
    EXPECT_EQ(SearchSnippetKit::tagFallbackSnippet(QStringLiteral("RUN"), tags),
              QStringLiteral("标签命中 #Running #晨跑/run"));
    EXPECT_EQ(SearchSnippetKit::tagFallbackSnippet(QStringLiteral("游泳"), tags), QStringLiteral("命中「游泳」"));
    // The hidden tag is the sole match here, so the result is the same as for no match.
    EXPECT_EQ(SearchSnippetKit::tagFallbackSnippet(QStringLiteral("import"), tags), QStringLiteral("命中「import」"));
}
