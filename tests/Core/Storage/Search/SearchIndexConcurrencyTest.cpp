#include "Core/Storage/MemoStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "MemoFilesFixture.h"

#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

namespace {
bool holds(const QList<MemoEntry> &entries, const QDate &day, int seqNumber)
{
    return std::any_of(entries.begin(), entries.end(), [&](const MemoEntry &entry) {
        return entry.date == day && entry.memo->seqNumber == seqNumber;
    });
}
} // namespace

// Loads keep starting over in one thread while another writes and removes memos through
// the real write path and patches the index. Every patch must be visible to the next
// reader: a load that overlapped it may not install what it read before the patch.
TEST(SearchIndexConcurrency, APatchDuringALoadIsNeverLost)
{
    const MemoFilesFixture files;
    const QDate firstDay(2024, 1, 1);
    for (int day = 0; day < 20; ++day) {
        for (int seq = 1; seq <= 15; ++seq)
            files.writeOutside(firstDay.addDays(day), files.memo(seq, QStringLiteral("09:00"), QStringLiteral("seed")));
    }
    SearchIndex index(files.paths);
    std::atomic<bool> writing{true};
    std::atomic<int> reloads{0};

    const std::unique_ptr<QThread> loader(QThread::create([&] {
        while (writing.load()) {
            index.rebuildIndex();
            index.allMemoEntries();
            index.rebuildIfDiskChanged();
            ++reloads;
        }
    }));
    {
        // Stops the loader however the writing below ends.
        const auto stopLoader = qScopeGuard([&] {
            writing = false;
            loader->wait();
        });
        loader->start();

        const MemoStore store(files.paths);
        for (int i = 0; i < 40; ++i) {
            const QDate day = firstDay.addDays(i % 20);
            const Memo added = files.memo(100 + i, QStringLiteral("12:00"), QStringLiteral("written %1").arg(i));
            store.write(added, day);
            index.indexMemo(added, day);
            ASSERT_TRUE(holds(index.allMemoEntries(), day, 100 + i)) << "write " << i;

            const int removed = 1 + i % 15;
            store.remove(day, removed);
            index.removeMemo(day, removed);
            ASSERT_FALSE(holds(index.allMemoEntries(), day, removed)) << "removal " << i;
        }
    }
    EXPECT_GT(reloads.load(), 0);

    // The patched cache ends exactly where a fresh load from the files does.
    const SearchIndex fresh(files.paths);
    QList<std::pair<QDate, int>> patched, loaded;
    for (const MemoEntry &entry : index.allMemoEntries())
        patched.append({entry.date, entry.memo->seqNumber});
    for (const MemoEntry &entry : fresh.allMemoEntries())
        loaded.append({entry.date, entry.memo->seqNumber});
    EXPECT_EQ(patched, loaded);
}
