/*
 * Supplies the measures, fonts, texts and glyphs that sidebar rows share. Badge widths are the
 * larger of a frame that grows with the font size and the measured text, so short numbers line up
 * and long ones still fit.
 */
#include "Browser/Sidebar/SidebarRowKit.h"

#include "Core/Extensions/ColorCode.h"
#include "Core/Storage/TagConfigStore.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace SidebarRowKit {

QString countText(int count)
{
    return QString::number(count);
}

QFont badgeFont(qreal fs)
{
    // Two below the row's size but at least 9: size 12 gives 10, size 10 gives 9.
    return DS::Fonts::ui(std::max(fs - 2, qreal(9)), QFont::Medium);
}

qreal badgeFrameWidth(qreal fs)
{
    return std::max(fs + 12, qreal(22));
}

QString parentBadgeText(int own, int total)
{
    // Both numbers appear only if the tag has entries of its own and its children add more: 2 of 5
    // gives "2/5", while 0 of 5 and 5 of 5 give "5".
    if (own != 0 && own < total)
        return countText(own) + u'/' + countText(total);
    return countText(total);
}

qreal parentBadgeFrameWidth(qreal fs, int own, int total)
{
    // The same condition as in parentBadgeText(), which has to stay equal so that the wider frame
    // goes with the two-number text. At size 12 the frame is 36 instead of 24.
    if (own != 0 && own < total)
        return std::max(fs + 24, qreal(34));
    return badgeFrameWidth(fs);
}

namespace {

qreal textWidth(qreal fs, const QString &text)
{
    return std::ceil(QFontMetricsF(badgeFont(fs)).horizontalAdvance(text));
}

} // namespace

qreal badgeWidth(qreal fs, int count)
{
    return std::max(badgeFrameWidth(fs), textWidth(fs, countText(count)));
}

qreal parentBadgeWidth(qreal fs, int own, int total)
{
    return std::max(parentBadgeFrameWidth(fs, own, total), textWidth(fs, parentBadgeText(own, total)));
}

QString rowName(const QString &tag)
{
    return tag.section(u'/', -1);
}

Glyph glyphFor(const QString &tag, const TagConfigStore *config)
{
    if (!config)
        return {};
    // An emoji wins over a colour when a tag has both. A colour code that can't be parsed still
    // gives a colour glyph, in the accent.
    if (const std::optional<QString> emoji = config->emoji(tag))
        return {Glyph::Kind::emoji, *emoji, {}};
    if (const std::optional<QString> code = config->color(tag))
        return {Glyph::Kind::color, {}, ColorCode::fromHexLenient(*code).value_or(DS::Colors::accent())};
    return {};
}

} // namespace SidebarRowKit
