/*
 * Fixes the column widths first, then stacks the header and the body rows downwards, each starting
 * where the one before ended. The header count decides the number of columns for every row. Cell
 * frames are in the grid's own coordinates and include the paddings, while column widths are those
 * of the text alone.
 */
#include "Editor/MarkdownViews/MarkdownTableGrid.h"

#include "Core/MarkdownTableLayout.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "Editor/MarkdownViews/MarkdownDisplayText.h"
#include "Editor/MarkdownViews/MarkdownInlineText.h"

#include <cmath>

MarkdownTableGrid::MarkdownTableGrid(const MarkdownTable &table, const MarkdownRenderOptions &options,
                                     double containerWidth)
    : m_columnCount(table.headers.size())
    , m_columnWidths(columnWidths(table, options, containerWidth))
{
    double top = 0;
    m_rows.append(layoutRow(table.headers, true, options, top));
    // Cells of a row share one height, so the first speaks for all. Without headers a row has no
    // cells and adds nothing.
    top += m_rows.last().cells.isEmpty() ? 0 : m_rows.last().cells.first().frame.height();
    for (const QStringList &cells : table.rows) {
        m_rows.append(layoutRow(cells, false, options, top));
        top += m_rows.last().cells.isEmpty() ? 0 : m_rows.last().cells.first().frame.height();
    }
    double width = 0;
    for (qsizetype i = 0; i < m_columnCount; ++i)
        width += m_columnWidths.at(i) + 2 * horizontalPadding;
    m_size = QSizeF(width, top);
}

QList<double> MarkdownTableGrid::columnWidths(const MarkdownTable &table, const MarkdownRenderOptions &options,
                                              double containerWidth)
{
    if (!options.isStaticImage)
        return MarkdownTableLayout::columnWidths(table, containerWidth > 0 ? containerWidth : fallbackContainerWidth);
    const qsizetype count = qMax<qsizetype>(table.headers.size(), 1);
    // Paddings come off before the split: 600 wide with three columns gives (600 - 72) / 3 = 176
    // of text, or 200 a cell.
    double width = (options.staticImageContentWidth - 2 * horizontalPadding * count) / count;
    // From 25 columns on at a width of 600 the paddings use up everything; the text then keeps a
    // width of 1 and the grid grows past the content width.
    if (width <= 1)
        width = 1;
    return QList<double>(count, width);
}

MarkdownTableGrid::Row MarkdownTableGrid::layoutRow(const QStringList &cells, bool isHeader,
                                                    const MarkdownRenderOptions &options, double top) const
{
    const double size = options.baseFontSize - 1;
    const QFont font = isHeader ? DS::Fonts::ui(size, QFont::DemiBold) : DS::Fonts::reading(size);
    Row row;
    row.isHeader = isHeader;
    double tallest = 0;
    for (qsizetype i = 0; i < m_columnCount; ++i) {
        // A row shorter than the header is filled with empty cells, and cells beyond the last
        // header are left out.
        const QString cell = i < cells.size() ? cells.at(i) : QString();
        const StyledText styled = MarkdownInlineText::styled(MarkdownDisplayText::displayMentions(cell),
                                                             DS::Colors::primaryText(), options.highlightKeyword);
        auto text = std::make_shared<StyledTextLayout>(styled, font, lineSpacing);
        tallest = qMax(tallest, std::ceil(text->layout(m_columnWidths.at(i))));
        row.cells.append({QRectF(), text});
    }
    row.contentHeight = m_columnCount == 0 ? 4 : tallest + 4;
    double left = 0;
    const double height = row.contentHeight + 2 * verticalPadding;
    // Frames need a second pass, because the row's height is known only once every text has been
    // laid out.
    for (qsizetype i = 0; i < row.cells.size(); ++i) {
        const double width = m_columnWidths.at(i) + 2 * horizontalPadding;
        row.cells[i].frame = QRectF(left, top, width, height);
        left += width;
    }
    return row;
}
