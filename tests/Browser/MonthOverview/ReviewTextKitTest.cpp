/*
 * Feeds memo bodies to previewLine and pairs of texts to contentOverlap, and checks the exact
 * preview or ratio, including bodies that leave no text to show.
 */
#include "Browser/MonthOverview/ReviewTextKit.h"

#include <gtest/gtest.h>

TEST(ReviewTextKit, PreviewLineIsTheFirstPlainLineCleanedAndShortened)
{
    // Fifty characters are cut to forty plus an ellipsis, while exactly forty stay whole.
    const QString fifty = QString(50, u'字');
    const QString forty = QString(40, u'字');
    const struct {
        QString body;
        QString preview;
    } cases[] = {
        {"---\ntitle: x\n---\nHello", "Hello"},
        {"# 标题\n- item\n> quote\nHello **world**", "Hello world"},
        {"**#周会** 讨论进度", "讨论进度"},
        {"`code` rest", "code rest"},
        {"*强调*", "强调"},
        {"1. first", "1. first"},
        {"#tag", "（无正文）"},
        {"", "（无正文）"},
        {"***\n___\n\t \u3000\nok", "ok"},
        {fifty, forty + u'…'},
        {forty, forty},
        {"<!-- a\nb\nc -->\nafter", "after"},
        {"<!-- one line -->\nnext", "next"},
        {"\u3000 indented \t", "indented"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReviewTextKit::previewLine(c.body), c.preview) << c.body.toStdString();
}

TEST(ReviewTextKit, OverlapComparesNormalizedCharactersPositionByPosition)
{
    const QString long120 = QString(120, u'a');
    // abc and abd agree at two of three positions, hence 2/3, while the extra x in xabc shifts
    // every character and leaves no match.
    const struct {
        QString a;
        QString b;
        double overlap;
    } cases[] = {
        {"abc", "abd", 2.0 / 3.0},
        {"abc", "xabc", 0},
        {"，。！", "abc", 0},
        {"Hello, 世界! 123", "Hello世界123", 1},
        {long120 + "bbbb", long120 + "cccc", 1},
    };
    // The last pair differs after its first 120 characters and still counts as a full match.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ReviewTextKit::contentOverlap(c.a, c.b), c.overlap) << c.a.toStdString();
    EXPECT_EQ(ReviewTextKit::normalize("Hello, 世界! 123 😀"), "Hello世界123");
}
