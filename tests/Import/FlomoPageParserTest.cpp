/*
 * Feeds small HTML export pages to the parser and compares the memos that come out: their body,
 * tags, media references and date. Tables hold the cases for content and for time texts, and
 * separate pages cover dropped blocks. The parser takes its clock as a function, so a time it
 * cannot read falls back to a fixed moment that can be compared exactly.
 */
#include "Import/FlomoPageParser.h"

#include "FlomoExportFixture.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"

#include <gtest/gtest.h>

namespace {

const QDateTime parserNow(QDate(2025, 6, 1), QTime(12, 34, 56));

FlomoPageParser parserAtNoon()
{
    return FlomoPageParser([] { return parserNow; });
}

struct ContentCase {
    const char *name;
    QString content;
    QString body;
    QStringList tags;
};

TEST(FlomoPageParserTest, ContentGivesBodyAndTags)
{
    // "#one" and "two" in neighbouring paragraphs give the tag "one", not "onetwo", although
    // joined paragraphs get no separator. In "#a #ab", taking out "#a" first leaves " b", so "#ab"
    // is no longer found and "b" remains. "&amp;lt;" ends as "<" because &amp; is decoded before
    // &lt;, while "&#60;" stays undecoded.
    const QList<ContentCase> cases{
        {"paragraphs join without separator", "<p>first</p><p>second</p>", "firstsecond", {}},
        {"escaped mark-up stays as text", "<p>&lt;b&gt;bold&lt;/b&gt;</p>", "<b>bold</b>", {}},
        {"tag link", "<p>读书笔记 <a class=\"tag\" href=\"#\">#读书</a></p>", "读书笔记", {"读书"}},
        {"hash words", "<p>#a #b text</p>", "text", {"a", "b"}},
        {"shorter tag removed first", "<p>#a #ab</p>", "b", {"a", "ab"}},
        {"a numeric entity is no tag", "<p>Don&#39;t stop</p>", "Don't stop", {}},
        {"a link to an anchor is no tag", "<p><a href=\"https://x.org/#intro\">link</a></p>", "link", {}},
        {"elements separate hash words", "<p>#one</p><p>two</p>", "two", {"one"}},
        {"entities in order", "<p>&amp;lt; &hellip; &mdash;&ldquo;q&rdquo;&nbsp;&#60;</p>", "< ... —\"q\" &#60;", {}},
        {"nested div cuts the content", "<div>inner</div>after", "inner", {}},
    };
    for (const ContentCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FlomoImportedMemo> memos = parserAtNoon().parse(
            FlomoExportFixture::page({FlomoExportFixture::memoHtml("2024-01-02 08:30", c.content)}));
        // A wrong count must end the test here, because memos[0] would be out of range on an empty
        // list.
        ASSERT_EQ(memos.size(), 1);
        EXPECT_EQ(memos[0].body, c.body);
        EXPECT_EQ(memos[0].tags, c.tags);
    }
}

TEST(FlomoPageParserTest, BlocksWithoutContentOrAnythingAreDroppedAndMediaAreKept)
{
    // Only the last block survives: its content is empty, but it has media. The same reference
    // given twice stays twice, with &amp; decoded.
    const QString page = FlomoExportFixture::page({
        QStringLiteral("<div class=\"memo other\"><div class=\"content\">not a memo start</div></div>"),
        QStringLiteral("<div class=\"memo\"><div class=\"time\">2024-01-02</div><img src=\"a.png\"></div>"),
        FlomoExportFixture::memoHtml("2024-01-02", "<p></p>"),
        FlomoExportFixture::memoHtml("2024-01-02", "", {"file/a&amp;b.png", "file/a&amp;b.png"}),
    });
    const QList<FlomoImportedMemo> memos = parserAtNoon().parse(page);
    ASSERT_EQ(memos.size(), 1) << "a block without content and an empty one are dropped";
    EXPECT_EQ(memos[0].body, QString());
    EXPECT_EQ(memos[0].mediaRefs, (QStringList{"file/a&b.png", "file/a&b.png"}));
    EXPECT_TRUE(parserAtNoon().parse(QStringLiteral("<div class=\"content\">x</div>")).isEmpty());
}

TEST(FlomoPageParserTest, TimeTextsReadInTheirFormsElseNow)
{
    struct TimeCase {
        QString text;
        QDateTime date;
        QString time;
    };
    // The date keeps the seconds while the time text stops at minutes, so 08:30:59 gives "08:30".
    // On fallback the two differ: the date is the clock's 12:34:56, but the time is "00:00". A
    // leading space is enough to cause the fallback.
    const QList<TimeCase> cases{
        {"2024-01-02 08:30:59", QDateTime(QDate(2024, 1, 2), QTime(8, 30, 59)), "08:30"},
        {"2024/01/02 23:05", QDateTime(QDate(2024, 1, 2), QTime(23, 5)), "23:05"},
        {"2024/01/02", QDateTime(QDate(2024, 1, 2), QTime(0, 0)), "00:00"},
        {"yesterday", parserNow, "00:00"},
        {" 2024-01-02 08:30", parserNow, "00:00"},
    };
    for (const TimeCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto [date, time] = parserAtNoon().parseTime(c.text);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
    }
    const QList<FlomoImportedMemo> memos = parserAtNoon().parse(QStringLiteral(
        "<div class=\"memo\"><div class=\"time\">2024-01-02\n08:30</div><div class=\"content\">x</div>"));
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos[0].date, parserNow) << "a time element over two lines is not read";
}

} // namespace
