/*
 * Checks that copies of a SharedMemo point to one memo until edit() is called on one of them,
 * which then gets its own. Addresses taken through operator* tell whether the memo is shared.
 */
#include "Core/Models/SharedMemo.h"

#include <gtest/gtest.h>

namespace {

Memo memoWithBody(const QString &body)
{
    Memo memo;
    memo.seqNumber = 3;
    memo.body = body;
    return memo;
}

} // namespace

TEST(SharedMemo, CopiesShareOneMemoUntilOneIsEdited)
{
    const SharedMemo original(memoWithBody(QStringLiteral("早上")));
    SharedMemo copy = original;
    EXPECT_EQ(&*copy, &*original);

    copy.edit().body = QStringLiteral("晚上");

    EXPECT_EQ(original->body, QStringLiteral("早上"));
    EXPECT_EQ(copy->body, QStringLiteral("晚上"));
    // The separated memo keeps its run-time id; they differ by body alone.
    EXPECT_EQ(copy->id, original->id);
    EXPECT_FALSE(copy == original);
}

TEST(SharedMemo, AnUnsharedMemoIsEditedInPlace)
{
    SharedMemo only(memoWithBody(QStringLiteral("一条")));
    const Memo *stored = &*only;
    only.edit().pinned = true;
    // With no other holder, edit() must not make a copy.
    EXPECT_EQ(&*only, stored);
    EXPECT_TRUE(only->pinned);
}

TEST(SharedMemo, AssigningAMemoLeavesEarlierCopiesAlone)
{
    SharedMemo held(memoWithBody(QStringLiteral("旧")));
    const SharedMemo earlier = held;
    held = memoWithBody(QStringLiteral("新"));
    EXPECT_EQ(earlier->body, QStringLiteral("旧"));
    EXPECT_EQ(held->body, QStringLiteral("新"));
}
