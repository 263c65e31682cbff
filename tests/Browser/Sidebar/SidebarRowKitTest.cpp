/*
 * Checks how a tag's font size and counts become a badge's font, text and width, and how its path
 * and stored configuration become the row's name and glyph.
 */
#include "Browser/Sidebar/SidebarRowKit.h"
#include "Core/Storage/TagConfigStore.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

TEST(SidebarRowKit, BadgesFollowTheTagFontSizeAndSplitOnlyAPartialOwnCount)
{
    struct Size {
        qreal fs;
        qreal font;
        qreal badge;
        qreal parentBadge;
    };
    // At 12 and 14 the badge font is two points below the tag's, but size 8 gives 9, not 6. A
    // split badge such as 2/5 is 12 wider than a plain one at each size.
    for (const Size &c : QList<Size>{{8, 9, 22, 34}, {12, 10, 24, 36}, {14, 12, 26, 38}}) {
        EXPECT_EQ(SidebarRowKit::badgeFont(c.fs), DS::Fonts::ui(c.font, QFont::Medium)) << c.fs;
        EXPECT_EQ(SidebarRowKit::badgeFrameWidth(c.fs), c.badge) << c.fs;
        EXPECT_EQ(SidebarRowKit::badgeWidth(c.fs, 5), c.badge) << c.fs;
        EXPECT_EQ(SidebarRowKit::parentBadgeFrameWidth(c.fs, 2, 5), c.parentBadge) << c.fs;
        EXPECT_EQ(SidebarRowKit::parentBadgeWidth(c.fs, 2, 5), c.parentBadge) << c.fs;
    }
    struct Parent {
        int own;
        int total;
        QString text;
    };
    // A split needs an own count strictly between zero and the total: 0 of 5, 5 of 5 and even 7 of
    // 5 show just 5.
    for (const Parent &c : QList<Parent>{{0, 5, "5"}, {2, 5, "2/5"}, {5, 5, "5"}, {7, 5, "5"}})
        EXPECT_EQ(SidebarRowKit::parentBadgeText(c.own, c.total), c.text) << c.own << "/" << c.total;
    EXPECT_EQ(SidebarRowKit::parentBadgeFrameWidth(14, 5, 5), SidebarRowKit::badgeFrameWidth(14));
    EXPECT_EQ(SidebarRowKit::countText(12000), "12000");
}

TEST(SidebarRowKit, ARowShowsTheLastComponentAndItsOwnGlyph)
{
    EXPECT_EQ(SidebarRowKit::rowName("a/b/c"), "c");
    EXPECT_EQ(SidebarRowKit::rowName("a/"), "");
    EXPECT_EQ(SidebarRowKit::rowName("读书"), "读书");

    const TempRoot root;
    TagConfigStore config{ConfigStore(DiskPaths(root.path()))};
    config.setEmoji(QStringLiteral("📚"), "both");
    // This tag has an emoji as well as a colour, and the emoji decides the kind of its glyph.
    config.setColor(QStringLiteral("#FF8800"), "both");
    config.setColor(QStringLiteral("#FF8800"), "coloured");
    // Not a readable colour, so the glyph falls back to the accent.
    config.setColor(QStringLiteral("12345"), "bad");
    using Kind = SidebarRowKit::Glyph::Kind;
    EXPECT_EQ(SidebarRowKit::glyphFor("both", &config).kind, Kind::emoji);
    EXPECT_EQ(SidebarRowKit::glyphFor("coloured", &config).color, QColor(0xFF, 0x88, 0x00));
    EXPECT_EQ(SidebarRowKit::glyphFor("bad", &config).color, DS::Colors::accent());
    EXPECT_EQ(SidebarRowKit::glyphFor("coloured/child", &config).kind, Kind::symbol) << "a child inherits nothing";
}
