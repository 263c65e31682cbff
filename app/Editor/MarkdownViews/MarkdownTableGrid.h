#pragma once

#include "Core/MarkdownTable.h"
#include "Editor/MarkdownViews/MarkdownRenderOptions.h"
#include "Editor/MarkdownViews/StyledTextLayout.h"

#include <QList>
#include <QRectF>

// The geometry of a rendered table for one container width: column widths, and per row
// one laid-out text per column with the row's height. A row is as tall as its tallest
// cell text as drawn plus 4, plus the cell paddings, so the cells of a row always match.
class MarkdownTableGrid {
public:
    static constexpr double horizontalPadding = 12;
    static constexpr double verticalPadding = 10;
    static constexpr double lineSpacing = 6;
    static constexpr double fallbackContainerWidth = 640;

    struct Cell {
        QRectF frame; // the drawn cell, paddings included
        StyledTextLayoutPtr text;
    };
    struct Row {
        bool isHeader = false;
        double contentHeight = 0; // the least text height of the row
        QList<Cell> cells;
    };

    // `containerWidth` is the rendered column's width, 0 before it has been measured.
    MarkdownTableGrid(const MarkdownTable &table, const MarkdownRenderOptions &options, double containerWidth);

    // The width of each column's text.
    static QList<double> columnWidths(const MarkdownTable &table, const MarkdownRenderOptions &options,
                                      double containerWidth);

    const QList<double> &columnWidths() const { return m_columnWidths; }
    const QList<Row> &rows() const { return m_rows; }
    QSizeF size() const { return m_size; }

private:
    Row layoutRow(const QStringList &cells, bool isHeader, const MarkdownRenderOptions &options, double top) const;

    qsizetype m_columnCount = 0;
    QList<double> m_columnWidths;
    QList<Row> m_rows;
    QSizeF m_size;
};
