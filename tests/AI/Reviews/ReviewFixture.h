/*
 * Gives a test its own temporary folder with a store and an index on the same path, so files
 * written by put are there for both.
 */
#pragma once

#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

// A temporary data root the review tests put memo files into.
struct ReviewFixture {
    // Must stay the first member, as the other two take their path from it.
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    SearchIndex index{DiskPaths(root.path())};

    Memo put(const QDate &day, int seqNumber, const QString &body, const QStringList &tags = {},
             const QString &createdAt = QStringLiteral("2025-03-01T09:30:00+08:00"))
    {
        Memo memo = StorageTestKit::memo(seqNumber, body);
        memo.tags = tags;
        memo.createdAt = createdAt;
        StorageTestKit::put(root, day, memo);
        return memo;
    }
};
