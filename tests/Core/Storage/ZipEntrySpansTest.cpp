#include "Core/Storage/ZipEntrySpans.h"

#include <QList>
#include <gtest/gtest.h>
#include <utility>

// Entries laid out one after the other, with or without the few bytes of a data descriptor
// between them and in any order, pass as one range; any shared byte is refused, also one
// that a gap kept merged would hide.
TEST(ZipEntrySpansTest, RefusesARangeSharingABytePassesTheRestAndKeepsAdjacentOnesAsOne)
{
    constexpr qint64 header = 30;
    const struct {
        const char *what;
        QList<std::pair<qint64, qint64>> ranges;
        QList<bool> added;
        qsizetype kept;
    } cases[] = {
        {"one after another", {{0, 100}, {100, 200}, {200, 300}}, {true, true, true}, 1},
        {"data descriptors between", {{0, 100}, {116, 200}, {224, 300}}, {true, true, true}, 1},
        {"in another order", {{200, 300}, {0, 100}, {100, 200}}, {true, true, true}, 1},
        {"an entry fits the gap", {{0, 100}, {130, 200}, {100, 130}}, {true, true, true}, 1},
        {"far apart", {{0, 100}, {1000, 1100}}, {true, true}, 2},
        {"the same entry twice", {{0, 100}, {0, 100}}, {true, false}, 1},
        {"inside another", {{0, 1000}, {500, 600}}, {true, false}, 1},
        {"around another", {{500, 600}, {0, 1000}}, {true, false}, 1},
        {"reaching into the next", {{100, 200}, {50, 150}}, {true, false}, 1},
        {"reaching into the previous", {{100, 200}, {150, 250}}, {true, false}, 1},
        {"from a merged gap into its neighbour", {{0, 100}, {116, 200}, {105, 140}}, {true, true, false}, 1},
        {"across two kept apart", {{0, 100}, {1000, 1100}, {90, 1010}}, {true, true, false}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ZipEntrySpans spans(header);
        QList<bool> added;
        for (const auto &[start, end] : c.ranges)
            added.append(spans.add(start, end));
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(spans.keptRanges(), c.kept);
    }
}
