/*
 * Checks which number a numbered list goes on with, by two tables of texts run through the two
 * functions. One table holds mostly text ending in a newline, the other asks for the number that
 * follows its last line.
 */
#include "Core/NumberedListContinuation.h"

#include <gtest/gtest.h>

using NumberedListContinuation::Result;

TEST(NumberedListContinuation, ContinuesOrEndsANumberedList)
{
    struct Case {
        const char *text;
        std::optional<Result> expected;
    };
    // An item without text still counts up, "1. \n" giving 2, but sets the flag. 98 leads to 99,
    // while 100 gives no result at all.
    const Case cases[] = {
        {"1. milk\n", Result{2, false}},
        {"1. \n", Result{2, true}},
        {"1.\t \n", Result{2, true}},
        {"3.milk\n", Result{4, false}},
        {"intro\n98. last\n", Result{99, false}},
        {"- milk\n", std::nullopt},
        {"100. milk\n", std::nullopt},
        {"0. milk\n", std::nullopt},
        {"  1. indented\n", std::nullopt},
        {"1. milk", std::nullopt},
        {"\uFF11. full-width digit\n", std::nullopt},
        {"\n", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberedListContinuation::continuation(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(NumberedListContinuation, NextNumberFromTheLastLine)
{
    struct Case {
        const char *text;
        int expected;
    };
    // "1. a\n" gives 1 because the last line, after the newline, is empty.
    const Case cases[] = {
        {"7. seven", 8}, {"1. a\n7.", 8}, {"1. a\n", 1}, {"", 1}, {"99. x", 100}, {"100. x", 1}, {"x 5. y", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberedListContinuation::nextNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
}
