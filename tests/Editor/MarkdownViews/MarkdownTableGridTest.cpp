/*
 * Builds table grids from small tables and checks column widths, row heights and cell text. Row 0
 * of a grid is the header, so body rows start at 1. Widths are compared with the shared column
 * layout, or with fixed numbers for static images. Heights are checked through the frames, which
 * must agree within a row and from one row to the next.
 */
#include "Editor/MarkdownViews/MarkdownTableGrid.h"

#include "Core/MarkdownTableLayout.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Rows are taken as given and may be shorter or longer than the header, which the row test depends
// on.
MarkdownTable tableWith(int columns, const QList<QStringList> &rows = {})
{
    MarkdownTable table;
    for (int i = 0; i < columns; ++i)
        table.headers.append(QStringLiteral("列%1").arg(i));
    table.rows = rows;
    return table;
}

MarkdownRenderOptions staticImage()
{
    MarkdownRenderOptions options;
    options.isStaticImage = true;
    return options;
}

} // namespace

TEST(MarkdownTableGrid, StaticImageColumnsShareTheContentWidth)
{
    const struct {
        int columns;
        double textWidth;
        double columnWidth;
    } cases[] = {{3, 176, 200}, {30, 1, 25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.columns);
        const MarkdownTableGrid grid(tableWith(c.columns, {{QStringLiteral("a")}}), staticImage(), 900);
        EXPECT_EQ(grid.columnWidths(), QList<double>(c.columns, c.textWidth));
        for (const MarkdownTableGrid::Cell &cell : grid.rows().at(1).cells)
            EXPECT_DOUBLE_EQ(cell.frame.width(), c.columnWidth);
        EXPECT_DOUBLE_EQ(grid.size().width(), c.columns * c.columnWidth);
    }
}

TEST(MarkdownTableGrid, UnmeasuredColumnsAreLaidOutFor640)
{
    MarkdownTable wide = tableWith(3);
    // Cells this long make the widths depend on the space available. The comparison with 400 below
    // proves it, since short cells might give equal widths for both.
    wide.rows = {QStringList(3, QString(40, QLatin1Char('w')))};
    EXPECT_EQ(MarkdownTableGrid::columnWidths(wide, {}, 0), MarkdownTableLayout::columnWidths(wide, 640));
    EXPECT_NE(MarkdownTableGrid::columnWidths(wide, {}, 0), MarkdownTableLayout::columnWidths(wide, 400));
    EXPECT_EQ(MarkdownTableGrid::columnWidths(wide, {}, 400), MarkdownTableLayout::columnWidths(wide, 400));
}

TEST(MarkdownTableGrid, RowsShowOneCellPerColumnAndShareTheTallestHeight)
{
    const QString longText = QStringLiteral("一段很长的文字，会在这一列里折成好几行，所以整行都要变高");
    // One row is short, one has a cell too many, one is empty and one has a long cell, which makes
    // five rows with the header.
    const MarkdownTableGrid grid(tableWith(3, {{QStringLiteral("只有一格")},
                                               {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("多余")},
                                               {QString(), QString(), QString()},
                                               {QStringLiteral("**粗**"), longText, QStringLiteral("x")}}),
                                 staticImage(), 0);
    ASSERT_EQ(grid.rows().size(), 5);
    for (const MarkdownTableGrid::Row &row : grid.rows()) {
        ASSERT_EQ(row.cells.size(), 3);
        // All cells of a row share its content height, set by the tallest cell, plus 20.
        for (const MarkdownTableGrid::Cell &cell : row.cells)
            EXPECT_DOUBLE_EQ(cell.frame.height(), row.contentHeight + 20);
    }
    const QList<MarkdownTableGrid::Row> &rows = grid.rows();
    EXPECT_EQ(rows.at(1).cells.at(0).text->styledText().text(), QStringLiteral("只有一格"));
    // Missing cells are filled with empty text, so each cell can be read without testing for null.
    EXPECT_TRUE(rows.at(1).cells.at(1).text->styledText().isEmpty());
    EXPECT_EQ(rows.at(2).cells.at(2).text->styledText().text(), QStringLiteral("c"));
    // An empty row: 4 + 20.
    EXPECT_DOUBLE_EQ(rows.at(3).cells.at(0).frame.height(), 24);
    // The long cell wraps; every cell of its row grows with it, and the height is the
    // drawn text's (rounded up) plus 4.
    const MarkdownTableGrid::Row &tall = rows.at(4);
    EXPECT_GT(tall.cells.at(1).text->lineCount(), 1);
    EXPECT_DOUBLE_EQ(tall.contentHeight, std::ceil(tall.cells.at(1).text->height()) + 4);
    EXPECT_GT(tall.contentHeight, rows.at(2).contentHeight);
    EXPECT_EQ(tall.cells.at(0).text->styledText().text(), QStringLiteral("粗"));
    // Rows follow one another without gaps.
    EXPECT_DOUBLE_EQ(rows.at(4).cells.at(0).frame.top(), rows.at(3).cells.at(0).frame.bottom());
    // The grid ends with the last row and adds nothing under it.
    EXPECT_DOUBLE_EQ(grid.size().height(), rows.at(4).cells.at(0).frame.bottom());
}

TEST(MarkdownTableGrid, HeaderCellsAreSemiboldAndBodyCellsRegular)
{
    const MarkdownTableGrid grid(tableWith(2, {{QStringLiteral("a"), QStringLiteral("@[[memo_1|Plan]]")}}), {}, 500);
    EXPECT_EQ(grid.rows().at(0).cells.at(0).text->font().weight(), QFont::DemiBold);
    EXPECT_EQ(grid.rows().at(1).cells.at(0).text->font().weight(), QFont::Normal);
    // The size is in pixels at 96 per inch, so 13 stands for 9.75 points.
    EXPECT_DOUBLE_EQ(grid.rows().at(1).cells.at(0).text->font().pointSizeF() * 96 / 72, 13);
    // The body font stays regular, and a memo reference is bold through the style of its run.
    EXPECT_EQ(grid.rows().at(1).cells.at(1).text->styledText().textsWhere([](const TextStyle &s) { return s.bold; }),
              QStringList{QStringLiteral("@Plan")});
}
