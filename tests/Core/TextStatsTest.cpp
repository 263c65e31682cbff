/*
 * Checks against a table of UTF-8 samples that TextStats::meaningfulCount adds Han characters and
 * English words into one total.
 */
#include "Core/TextStats.h"

#include <gtest/gtest.h>

TEST(TextStats, CountsChineseCharactersAndEnglishWords)
{
    struct Case {
        const char *text;
        int expected;
    };
    // Six characters plus two words make 8; digits, kana, Hangul and emoji add nothing.
    const Case cases[] = {
        {"", 0},
        {"今天天气很好 hello world", 8},
        {"123!!!", 0},
        {"don't well-known", 2},
        {"state-of-the-art", 2},
        {"😀 カナ 한글 。，", 0},
        {"\u3400\U00020000\U0002A6DF\U0002A6E0", 3}, // extensions A and B, and one past B
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextStats::meaningfulCount(QString::fromUtf8(c.text)), c.expected) << c.text;
}
