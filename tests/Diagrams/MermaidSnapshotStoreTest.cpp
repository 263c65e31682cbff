/*
 * Drives MermaidSnapshotStore with a fake renderer whose renders finish only when the test says
 * so, which makes the order of requests and callbacks visible. A list passed to prepare() is
 * worked through one source at a time, and its callback runs once after the last. The final test
 * uses the shared store instead, with a pages folder that holds no pages.
 */
#include "Diagrams/MermaidSnapshotStore.h"
#include "MermaidTestPages.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Renders by hand: each render waits until the test finishes it.
struct MermaidStoreTestRenders
{
    std::map<QString, int> counts;
    std::vector<std::pair<QString, std::function<void(const QImage &)>>> pending;

    MermaidSnapshotStore::Render render()
    {
        // The lambda keeps a pointer to this object, so each test declares its renders before the
        // store and they outlive it.
        return [this](const QString &source, std::function<void(const QImage &)> done) {
            ++counts[source];
            pending.emplace_back(source, std::move(done));
        };
    }
    void finishNext(bool withImage)
    {
        // Needs a pending render. The entry leaves the queue before done runs, because done may
        // queue the next source straight away.
        auto [source, done] = std::move(pending.front());
        pending.erase(pending.begin());
        // The pixels stay unset; only null or not null matters, null meaning a failed render.
        QImage image(4, 4, QImage::Format_ARGB32);
        done(withImage ? image : QImage());
    }
};

} // namespace

TEST(MermaidSnapshotStoreTest, EmptyListIsDoneAtOnce)
{
    MermaidStoreTestRenders renders;
    MermaidSnapshotStore store(renders.render());
    bool done = false;
    store.prepare({}, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(renders.pending.empty());
}

TEST(MermaidSnapshotStoreTest, RendersEachSourceOnceAndSharesRunningRenders)
{
    MermaidStoreTestRenders renders;
    MermaidSnapshotStore store(renders.render());
    int firstDone = 0, secondDone = 0;
    store.prepare({QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}, [&] { ++firstDone; });
    store.prepare({QStringLiteral("a")}, [&] { ++secondDone; });
    // Two lists want "a" but one render runs, and "b" is not requested until "a" finishes.
    ASSERT_EQ(renders.pending.size(), 1u);
    renders.finishNext(true);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(firstDone, 0);
    ASSERT_EQ(renders.pending.size(), 1u);
    renders.finishNext(true);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(renders.counts[QStringLiteral("a")], 1);
    EXPECT_EQ(renders.counts[QStringLiteral("b")], 1);
    EXPECT_FALSE(store.snapshot(QStringLiteral("a")).isNull());

    // Both snapshots are stored by now, so the callback runs inside prepare().
    store.prepare({QStringLiteral("a"), QStringLiteral("b")}, [&] { ++firstDone; });
    EXPECT_EQ(firstDone, 2);
    EXPECT_TRUE(renders.pending.empty());
}

TEST(MermaidSnapshotStoreTest, FailedRenderLeavesNoEntryAndIsTriedAgain)
{
    MermaidStoreTestRenders renders;
    MermaidSnapshotStore store(renders.render());
    int done = 0;
    store.prepare({QStringLiteral("bad"), QStringLiteral("bad")}, [&] { ++done; });
    renders.finishNext(false);
    // The failure stored nothing, so the second "bad" in the list renders again: two renders, one
    // callback.
    ASSERT_EQ(renders.pending.size(), 1u);
    renders.finishNext(false);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(renders.counts[QStringLiteral("bad")], 2);
    EXPECT_EQ(store.count(), 0);
}

TEST(MermaidSnapshotStoreTest, MissingPageCompletesWithoutAnEntry)
{
    MermaidTestPages pages(false);
    const QString source = QStringLiteral("graph TD; 缺页-->无图");
    bool done = false;
    MermaidSnapshotStore::shared().prepare({source}, [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_TRUE(MermaidSnapshotStore::shared().snapshot(source).isNull());
}
