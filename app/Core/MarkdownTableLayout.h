#pragma once

#include "Core/MarkdownTable.h"

#include <QList>

// Column widths (logical pixels) for drawing a table in a card: each column gets room for
// its longest cell, a Chinese character counting as two Latin letters, and the table
// shrinks to the container where it can, no column below the minimum.
namespace MarkdownTableLayout {

inline constexpr double widthPerDisplayUnit = 8;
inline constexpr double extraWidthPerColumn = 60;
inline constexpr double minimumColumnWidth = 84;
inline constexpr double maximumNaturalWidth = 560;
inline constexpr double spacingPerColumn = 24;
inline constexpr int scalingPasses = 8;

// One width per header cell (one width when there are none). A table narrower than the
// room keeps its natural widths; when even the minimums do not fit, it stays wider than
// the container and the view scrolls it.
QList<double> columnWidths(const MarkdownTable &table, double containerWidth);

// Grapheme clusters counted 1 when ASCII ("\r\n" included) and 2 otherwise.
int estimatedDisplayLength(const QString &text);

} // namespace MarkdownTableLayout
