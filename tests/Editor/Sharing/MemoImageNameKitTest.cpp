#include "Editor/Sharing/MemoImageNameKit.h"

#include <gtest/gtest.h>

TEST(MemoImageNameKitTest, BaseNameComesFromTheFirstLineWithTextOrFallsBackToTheDay)
{
    const QString fallback = QStringLiteral("Zavelo_20260526_000000");
    const struct {
        const char *text;
        QString expected;
    } cases[] = {
        {"# 周报 #work\n正文", QStringLiteral("周报")},
        {"10/12: plan", QStringLiteral("10-12- plan")},
        {"#工作 #生活\n\n读书笔记", QStringLiteral("读书笔记")},
        {"\n\n  标题  \n正文", QStringLiteral("标题")},
        // A line of "#" alone is taken and leaves nothing; later lines are not tried.
        {"###\n下一行", fallback},
        {"", fallback},
        // Thirty characters, and the space left at the cut is trimmed.
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九 十一",
         QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九")},
        // Characters, not UTF-16 units: a flag and a combined accent count one each.
        {"🇨🇳e\xcc\x81二三四五六七八九十一二三四五六七八九十一二三四五六七八九尾",
         QString::fromUtf8("🇨🇳e\xcc\x81二三四五六七八九十一二三四五六七八九十一二三四五六七八九")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MemoImageNameKit::baseName(QString::fromUtf8(c.text), QDate(2026, 5, 26)), c.expected) << c.text;
}
