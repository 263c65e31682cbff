/*
 * Measures a table's columns and fits their widths into a container. columnWidths takes the
 * natural width of each column, caps it, and returns the list unchanged when the sum fits.
 * Otherwise it looks for one scale factor shared by the columns. No state is kept between calls.
 */
#include "Core/MarkdownTableLayout.h"

#include "Core/Extensions/TextKit.h"

#include <algorithm>

namespace MarkdownTableLayout {
namespace {

bool isAsciiCluster(QStringView cluster)
{
    return (cluster.size() == 1 && cluster.at(0).unicode() < 0x80) || cluster == u"\r\n";
}

double naturalWidth(qsizetype column, const MarkdownTable &table)
{
    // A row without this column reads as an empty cell, so at() stays in range even for a table
    // with no headers.
    const auto cell = [column](const QStringList &row) { return column < row.size() ? row.at(column) : QString(); };
    int longest = estimatedDisplayLength(cell(table.headers));
    for (const QStringList &row : table.rows)
        longest = std::max(longest, estimatedDisplayLength(cell(row)));
    // Text of up to three units gets the minimum: 3 * 8 + 60 = 84.
    return std::max(longest * widthPerDisplayUnit + extraWidthPerColumn, minimumColumnWidth);
}

} // namespace

int estimatedDisplayLength(const QString &text)
{
    const QList<qsizetype> boundaries = TextKit::graphemeBoundaries(text);
    int length = 0;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const QStringView cluster = QStringView(text).mid(boundaries.at(i), boundaries.at(i + 1) - boundaries.at(i));
        length += isAsciiCluster(cluster) ? 1 : 2;
    }
    return length;
}

QList<double> columnWidths(const MarkdownTable &table, double containerWidth)
{
    const qsizetype columns = std::max<qsizetype>(table.headers.size(), 1);
    QList<double> natural;
    double total = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        natural.append(std::min(naturalWidth(c, table), maximumNaturalWidth));
        total += natural.last();
    }
    const double available = std::max(containerWidth - spacingPerColumn * columns, minimumColumnWidth * columns);
    if (available >= total)
        return natural;

    // Columns held at the minimum leave less room for the others; each pass shrinks the
    // rest a little more so the sum comes close to what is available.
    const auto scaledSum = [&natural](double scale) {
        double sum = 0;
        for (double width : natural)
            sum += std::max(width * scale, minimumColumnWidth);
        return sum;
    };
    // Natural widths 560 and 84 in a container of 400 leave 352. The first scale, 352 / 644, gives
    // 306 + 84 = 390, because the second column is held at 84. Multiplying by 352 / 390 repeatedly
    // brings the first column towards 268.
    double scale = available / total;
    for (int pass = 0; pass < scalingPasses; ++pass) {
        const double sum = scaledSum(scale);
        scale *= available / (sum > 1 ? sum : 1);
    }
    QList<double> widths;
    for (double width : natural)
        widths.append(std::max(width * scale, minimumColumnWidth));
    return widths;
}

} // namespace MarkdownTableLayout
