#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class TagConfigStore;

// The measures and texts the sidebar's rows share: count badges, the tag glyph column and
// the shown name of a tag. fs is the tag font size. Pure except for the theme's colours.
namespace SidebarRowKit {

inline constexpr qreal glyphColumnWidth = 18;

// Plain decimal digits, no grouping.
QString countText(int count);
QFont badgeFont(qreal fs);
// The frame a badge's digits are right-aligned in.
qreal badgeFrameWidth(qreal fs);
// "own/total" while the node's own memos are some but not all of its subtree; else total.
QString parentBadgeText(int own, int total);
qreal parentBadgeFrameWidth(qreal fs, int own, int total);
// The width a badge takes: its frame, or its whole text where that is wider (a badge is
// never cut).
qreal badgeWidth(qreal fs, int count);
qreal parentBadgeWidth(qreal fs, int own, int total);
// The part after the last "/" ("" for a tag ending in "/").
QString rowName(const QString &tag);

// What stands in the glyph column of a tag: its emoji, else a square of its colour (the
// accent for a colour text that does not read), else the tag symbol.
struct Glyph {
    enum class Kind { emoji, color, symbol } kind = Kind::symbol;
    QString emoji;
    QColor color;
};
Glyph glyphFor(const QString &tag, const TagConfigStore *config);

} // namespace SidebarRowKit
