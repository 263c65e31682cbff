#pragma once

#include <QFont>

// Font helpers. Sizes are the design's points: logical pixels at the standard 96 dpi (a
// desktop set to a larger font scale enlarges them with everything else). Chinese and
// Latin text both come from the Noto CJK families, so mixed text keeps one look.
namespace DS::Fonts {

QFont ui(qreal size, QFont::Weight weight = QFont::Normal);
QFont mono(qreal size, QFont::Weight weight = QFont::Normal);
QFont serif(qreal size, QFont::Weight weight = QFont::Normal);
// Body text of memos: the interface family, no weight of its own.
QFont reading(qreal size);
QFont readingWeight(qreal size, QFont::Weight weight);

} // namespace DS::Fonts
