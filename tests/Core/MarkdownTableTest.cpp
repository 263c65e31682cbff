/*
 * Pins down how Markdown tables are found in a list of lines and how wide their columns become.
 * The parser tests hand it lines and a start index, and check whether a table is there, what its
 * cells hold and at which line reading stopped. The layout tests build tables directly, without
 * the parser, and check the display length of texts and the column widths that follow from it and
 * from the container.
 */
#include "Core/MarkdownTableLayout.h"
#include "Core/MarkdownTableParser.h"

#include <gtest/gtest.h>

namespace {
QStringList lines(const char *text)
{
    // Split keeps empty parts, so a blank line stays in the list as an empty string and the
    // indexes match the lines of the text.
    return QString::fromUtf8(text).split(u'\n');
}
} // namespace

TEST(MarkdownTableParser, RecognisesTablesOnlyWithAValidDivider)
{
    struct Case {
        const char *text;
        qsizetype start;
        bool recognised;
    };
    // A header alone, a divider cell of two dashes or of colons only, and a single column are all
    // refused, while a divider with more cells than the header is accepted. Start indexes of -1
    // and 5 lie outside the list and must give no table.
    const Case cases[] = {
        {"| a | b |", 0, false},
        {"| a | b |\ntext", 0, false},
        {"| a | b |\n|--|--|", 0, false},
        {"| a | b |\n|:-:|:-:|", 0, true},
        {"| a | b |\n|:::|:::|", 0, false},
        {"| a |\n|---|", 0, false},
        {"a | b\n--- | ---", 0, true},
        {"| a | b |\n|---|---|---|", 0, true},
        {"x\n| a | b |\n|---|---|", 1, true},
        {"| a | b |\n|---|---|", -1, false},
        {"| a | b |\n|---|---|", 5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownTableParser::parse(lines(c.text), c.start).has_value(), c.recognised) << c.text;
}

TEST(MarkdownTableParser, ReadsCellsAndRowsUpToTheFirstNonRow)
{
    const auto result = MarkdownTableParser::parse(
        lines("intro\n|  名称 | 说明  |\n| --- | --- |\n| a b |  |\n| only |\n|1|2|3|\n\n| after | gap |"), 1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->table.headers, QStringList({QStringLiteral("名称"), QStringLiteral("说明")}));
    // "| only |" has a single cell and ends the table.
    EXPECT_EQ(result->table.rows, QList<QStringList>({{QStringLiteral("a b"), QString()}}));
    EXPECT_EQ(result->nextIndex, 4);

    const auto padded = MarkdownTableParser::parse(lines("|a|b|c|\n|---|---|---|\n|1|2|\n|1|2|3|4|\n\nx"), 0);
    ASSERT_TRUE(padded.has_value());
    const QString one = QStringLiteral("1"), two = QStringLiteral("2"), three = QStringLiteral("3");
    // The header sets the number of cells: a row of two gets an empty third, and a row of four
    // loses its last.
    EXPECT_EQ(padded->table.rows, QList<QStringList>({{one, two, QString()}, {one, two, three}}));
    EXPECT_EQ(padded->nextIndex, 4);

    // A backslash does not escape a pipe.
    const auto escaped = MarkdownTableParser::parse(lines("|a\\|b|c|\n|---|---|---|"), 0);
    ASSERT_TRUE(escaped.has_value());
    EXPECT_EQ(escaped->table.headers.size(), 3);
    EXPECT_EQ(escaped->nextIndex, 2);
}

TEST(MarkdownTableLayout, DisplayLengthCountsWideCharactersTwice)
{
    struct Case {
        const char *text;
        int expected;
    };
    const Case cases[] = {{"", 0}, {"abcd", 4}, {"中文", 4}, {"😀", 2}, {"\r\n", 1}, {"e\u0301", 2}, {"👍🏽a", 3}};
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownTableLayout::estimatedDisplayLength(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MarkdownTableLayout, ColumnsShrinkToTheRoomButNotBelowTheMinimum)
{
    // The table has headers only, one per given length, so each length is the longest cell of its
    // column.
    const auto table = [](std::initializer_list<int> longestCells) {
        MarkdownTable result;
        for (int length : longestCells)
            result.headers.append(QString(length, u'x'));
        return result;
    };
    struct Case {
        const char *what;
        MarkdownTable table;
        double container;
        QList<double> expected;
    };
    const Case cases[] = {
        {"natural widths 84, 140 and the cap", table({3, 10, 100}), 5000, {84, 140, 560}},
        {"room to spare keeps natural widths", table({10, 3}), 600, {140, 84}},
        {"minimum columns leave the others less", table({100, 30, 3}), 500, {224, 120, 84}},
        {"minimums wider than the container", table({10, 3}), 200, {84.0667, 84}},
        {"equal columns shrink equally", table({100, 100}), 400, {176, 176}},
    };
    for (const Case &c : cases) {
        const QList<double> widths = MarkdownTableLayout::columnWidths(c.table, c.container);
        // Fatal, because the loop indexes the expected list by the positions of the result.
        ASSERT_EQ(widths.size(), c.expected.size()) << c.what;
        for (qsizetype i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 0.05) << c.what << " column " << i;
    }
    // The column width reads every row, also rows shorter than the header.
    MarkdownTable ragged = table({1, 1});
    // Ten wide characters count as 20 and give 220. The second column has no cell in this row, so
    // its one-letter header leaves it at the minimum of 84.
    ragged.rows = {{QStringLiteral("中文中文中文中文中文")}};
    EXPECT_EQ(MarkdownTableLayout::columnWidths(ragged, 5000), QList<double>({220, 84}));
    EXPECT_EQ(MarkdownTableLayout::columnWidths(MarkdownTable{}, 5000), QList<double>({84}));
}
