/*
 * Runs six walks over the day folders after a process-wide stop was requested and expects
 * CancellationError from every one. Three days are set up first, each with a tagged memo and a
 * recording that no memo lists, and the index has handed out its three entries before the request.
 */
#include "Core/Concurrency/ProcessStop.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Backup/OrphanAttachmentFinder.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/Search/TimelineQueryStore.h"
#include "Core/Storage/TagManagementStore.h"
#include "support/ProcessStopGuard.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using StorageTestKit::memo;
using StorageTestKit::put;

// A quit asks every walk over the day folders to stop: each one throws at its next day
// instead of reading on (and, at a hundred thousand memos, holding the quit for seconds).
TEST(DayFolderWalks, EveryWalkOverTheDaysStopsAtAQuit)
{
    const TempRoot root;
    for (int day = 0; day < 3; ++day) {
        put(root, QDate(2024, 3, 1).addDays(day), memo(1, QStringLiteral("#读书 a memo")));
        // The memo beside it names no attachment, so this file is one the scan for recordings
        // without a memo would have to report.
        root.write(StorageTestKit::dayRelative(QDate(2024, 3, 1).addDays(day), QStringLiteral("lost.m4a")), QByteArray("m4a"));
    }
    const DiskPaths paths(root.path());
    const DayStore store(paths);
    SearchIndex index(paths);
    ASSERT_EQ(index.allMemoEntries().size(), 3);

    struct Walk {
        const char *what;
        std::function<void()> run;
    };
    const QList<Walk> walks{
        {"the days holding memos", [&] { store.listAllDates(); }},
        {"the days that cannot be listed", [&] { store.listUnreadableDays(); }},
        {"a timeline read from the folders", [&] { TimelineQueryStore(store, nullptr).visibleEntries(); }},
        {"the index's check for outside changes", [&] { index.rebuildIfDiskChanged(); }},
        {"a tag's count over every memo", [&] { TagManagementStore(store, index).countNotesWithTag(QStringLiteral("读书")); }},
        {"the scan for recordings without a memo", [&] { OrphanAttachmentFinder(paths).scan(); }},
    };
    const ProcessStopGuard quits;
    // Requested before the first walk starts, so finishing normally is already wrong for each of
    // them.
    ProcessStop::shared().request();
    // EXPECT lets the remaining walks run after one fails, and the streamed name tells which one
    // it was.
    for (const Walk &walk : walks)
        EXPECT_THROW(walk.run(), CancellationError) << walk.what;
}

} // namespace
