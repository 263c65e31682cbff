/*
 * Exercises a cache with two independent tables: block lists, built through a callback on a miss,
 * and styled texts, which the caller looks up and stores itself. Counting the callback's runs
 * tells hits from misses, and the key lists, ordered from oldest to newest use, show what will be
 * evicted next. The last test lets several threads work on both tables at once and then checks the
 * block keys for consistency.
 */
#include "Editor/Markdown/MarkdownRenderCache.h"
#include "SelectionMarkup.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

QString body(int i)
{
    return QStringLiteral("正文 %1").arg(i);
}

// The paragraph repeats its key, so a result also reveals which key it was built for.
QList<MarkdownBlock> blocksOf(const QString &text)
{
    return {MarkdownBlock::paragraph(text)};
}

} // namespace

TEST(MarkdownRenderCache, BlockListsAreBuiltOnceAndEvictedByRecency)
{
    MarkdownRenderCache cache;
    int builds = 0;
    // The inner callback runs on a miss alone, which makes builds a count of misses.
    const auto lookUp = [&](const QString &key) {
        return cache.blocks(key, [&] {
            ++builds;
            return blocksOf(key);
        });
    };
    // Fills the table exactly to its limit, so the next new key has to push one out.
    for (int i = 0; i < MarkdownRenderCache::maxBlockEntries; ++i)
        lookUp(body(i));
    EXPECT_EQ(builds, 240);

    // A hit renews without building; a text differing in a trailing blank is another entry.
    EXPECT_EQ(lookUp(body(0)), blocksOf(body(0)));
    EXPECT_EQ(builds, 240);
    EXPECT_EQ(cache.blockKeysByRecency().constLast(), body(0));

    // The renewal left the order 1, 2, ... 239, 0. Body 240 therefore evicts 1 rather than 0, and
    // the key with the trailing blank then evicts 2, which brings the builds to 242.
    lookUp(body(240)); // the 241st distinct body
    EXPECT_EQ(cache.blockEntryCount(), 240);
    EXPECT_TRUE(cache.containsBlocks(body(0)));
    EXPECT_FALSE(cache.containsBlocks(body(1)));
    lookUp(body(2) + u' ');
    EXPECT_EQ(builds, 242);
    EXPECT_FALSE(cache.containsBlocks(body(2)));

    // An empty result is stored like any other.
    cache.blocks(QStringLiteral("空"), [&] {
        ++builds;
        return QList<MarkdownBlock>();
    });
    // This callback would give a non-empty list, so an empty result proves that the stored one was
    // found and not taken for a miss.
    EXPECT_TRUE(cache.blocks(QStringLiteral("空"), [] { return blocksOf(QStringLiteral("不该构建")); }).isEmpty());
}

TEST(MarkdownRenderCache, StyledTextsKeyByTextAndColour)
{
    MarkdownRenderCache cache;
    TextStyle redStyle;
    redStyle.foreground = QColor(Qt::red);
    TextStyle blueStyle;
    blueStyle.foreground = QColor(Qt::blue);
    const StyledText red(QStringLiteral("a"), redStyle);
    const StyledText blue(QStringLiteral("a"), blueStyle);
    cache.storeAttributed(red, QStringLiteral("a"), QStringLiteral("red"));
    cache.storeAttributed(blue, QStringLiteral("a"), QStringLiteral("blue"));
    EXPECT_EQ(cache.attributedEntryCount(), 2);
    EXPECT_EQ(cache.attributed(QStringLiteral("a"), QStringLiteral("red")), red);

    // A miss changes neither the entries nor their order.
    const QStringList order = cache.attributedKeysByRecency();
    EXPECT_FALSE(cache.attributed(QStringLiteral("b"), QStringLiteral("red")).has_value());
    EXPECT_EQ(cache.attributedKeysByRecency(), order);
    // Red was stored before blue, but the successful lookup above renewed it, so its combined key
    // of text and colour is last.
    EXPECT_EQ(order.constLast(), MarkdownRenderCache::attributedKey(QStringLiteral("a"), QStringLiteral("red")));

    // Storing again replaces, renews and does not grow.
    cache.storeAttributed(red, QStringLiteral("a"), QStringLiteral("blue"));
    EXPECT_EQ(cache.attributedEntryCount(), 2);
    EXPECT_EQ(cache.attributed(QStringLiteral("a"), QStringLiteral("blue")), red);

    // With the two entries for "a" this makes 643 keys for 640 places: both of those and body 0
    // drop out.
    for (int i = 0; i < 641; ++i)
        cache.storeAttributed(red, body(i), QStringLiteral("red"));
    EXPECT_EQ(cache.attributedEntryCount(), 640);
    EXPECT_FALSE(cache.containsAttributed(body(0), QStringLiteral("red")));
    EXPECT_TRUE(cache.containsAttributed(body(640), QStringLiteral("red")));
}

TEST(MarkdownRenderCache, ConcurrentCallersKeepEveryKeyOnce)
{
    MarkdownRenderCache cache;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The counter t is captured by value because the loop changes it while earlier threads are
        // running.
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 400; ++i) {
                // As 7 and 300 share no factor, 400 steps reach all 300 keys and repeat 100 of
                // them. The threads thus meet on the same keys, and 300 keys in 240 places force
                // evictions.
                const QString key = body((i * 7 + t) % 300);
                cache.blocks(key, [&key] { return blocksOf(key); });
                cache.storeAttributed(StyledText(key), key, QStringLiteral("k"));
                cache.attributed(key, QStringLiteral("k"));
            }
        });
    }
    // The threads must be joined before the keys are read, and before the vector destroys them,
    // which would otherwise end the program.
    for (std::thread &thread : threads)
        thread.join();
    const QStringList keys = cache.blockKeysByRecency();
    EXPECT_EQ(keys.size(), cache.blockEntryCount());
    EXPECT_LE(keys.size(), 240);
    // A set drops duplicates, so equal sizes mean that no key is listed twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}
