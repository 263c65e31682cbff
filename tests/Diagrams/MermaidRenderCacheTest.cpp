/*
 * Fixes the cache's limit of twenty-four sources and its order of eviction, which follows the
 * first store of each source.
 */
#include "Diagrams/MermaidRenderCache.h"

#include <gtest/gtest.h>

TEST(MermaidRenderCacheTest, KeepsTheFirstSvgAndEvictsTheOldestSourceAfterTwentyFour)
{
    MermaidRenderCache cache;
    for (int i = 1; i <= 24; ++i)
        cache.store(QStringLiteral("<svg>%1</svg>").arg(i), QStringLiteral("graph %1").arg(i));
    // A source already held keeps its first SVG and takes no second place, so the cache is still
    // exactly full.
    cache.store(QStringLiteral("<svg>again</svg>"), QStringLiteral("graph 1"));
    EXPECT_EQ(cache.svg(QStringLiteral("graph 1")), QStringLiteral("<svg>1</svg>"));

    // The twenty-fifth source goes over the limit and pushes out "graph 1" alone.
    cache.store(QStringLiteral("<svg>25</svg>"), QStringLiteral("graph 25"));
    const struct { int source; bool kept; } cases[] = {{1, false}, {2, true}, {24, true}, {25, true}};
    for (const auto &c : cases)
        EXPECT_EQ(cache.contains(QStringLiteral("graph %1").arg(c.source)), c.kept) << c.source;
    // Storing again did not make "graph 1" younger, and reading does not either: "graph 2" goes next.
    cache.svg(QStringLiteral("graph 2"));
    cache.store(QStringLiteral("<svg>26</svg>"), QStringLiteral("graph 26"));
    EXPECT_FALSE(cache.contains(QStringLiteral("graph 2")));
    EXPECT_TRUE(cache.contains(QStringLiteral("graph 3")));
}
