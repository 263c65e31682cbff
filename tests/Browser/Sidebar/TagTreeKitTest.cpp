/*
 * Builds tag trees from flat rows of path, count and latest date, and checks their shape, sums,
 * order and filtering. The helpers fix the day and shorten a tree to the names of its top nodes,
 * so most order checks compare two string lists. The later tests go through the per-scope lists,
 * from which the tree of one scope, the filtered tags and the count of one tag are taken.
 */
#include "Browser/Sidebar/TagTreeKit.h"

#include <gtest/gtest.h>

namespace {

using Row = TagTreeKit::TagRow;
using Mode = TagConfig::SortMode;

// A fixed day keeps the ages in the activity checks the same whenever the tests run.
const QDate today(2026, 5, 25);

QStringList names(const QList<TagNode> &nodes)
{
    QStringList result;
    for (const TagNode &node : nodes)
        result << node.name;
    return result;
}

QList<TagNode> tree(const QList<Row> &rows, Mode mode = Mode::name)
{
    return TagTreeKit::buildTagTree(rows, mode, today);
}

} // namespace

TEST(TagTreeKit, BuildsFoldersWithSummedCountsAndOwnCounts)
{
    // One row makes three nested nodes. Its count of 2 and its date are carried up to "a" and
    // "a/b", but their own count stays 0 because no row names them.
    const QList<TagNode> deep = tree({{QStringLiteral("a/b/c"), 2, QStringLiteral("2026-05-01")}});
    ASSERT_EQ(deep.size(), 1);
    EXPECT_EQ(deep[0], (TagNode{"a", "a", 2, 0, "2026-05-01",
                                {{"b", "a/b", 2, 0, "2026-05-01", {{"c", "a/b/c", 2, 2, "2026-05-01", {}}}}}}));

    // The parent shows 1 + 2 = 3 and keeps its own 1 apart.
    const QList<TagNode> parent = tree({{"a", 1, ""}, {"a/b", 2, ""}});
    ASSERT_EQ(parent.size(), 1);
    EXPECT_EQ(parent[0].count, 3);
    EXPECT_EQ(parent[0].ownCount, 1);
    ASSERT_EQ(parent[0].children.size(), 1);
    EXPECT_EQ(parent[0].children[0].count, 2);
    EXPECT_EQ(parent[0].children[0].ownCount, 2);
}

TEST(TagTreeKit, DoubledAndEdgeSlashesEndAPathWhereTheyStand)
{
    struct Case {
        QString tag;
        QString rootName;
        int ownCount;
        qsizetype children;
    };
    // Reading stops at the first empty piece after a name. "a//b" ends at "a", which gets the
    // count of 1 but no own count, as the full path was not reached. A leading slash is different:
    // it makes a root with an empty name and "x" below it.
    const QList<Case> cases{
        {"a//b", "a", 0, 0},
        {"a/", "a", 0, 0},
        {"/x", "", 0, 1},
        {"a/b//c", "a", 0, 1},
    };
    for (const Case &c : cases) {
        const QList<TagNode> roots = tree({{c.tag, 1, ""}});
        ASSERT_EQ(roots.size(), 1) << c.tag.toStdString();
        EXPECT_EQ(roots[0].name, c.rootName) << c.tag.toStdString();
        EXPECT_EQ(roots[0].count, 1) << c.tag.toStdString();
        EXPECT_EQ(roots[0].ownCount, c.ownCount) << c.tag.toStdString();
        EXPECT_EQ(roots[0].children.size(), c.children) << c.tag.toStdString();
    }
    // a/b//c counts under a/b but makes no child of it.
    const TagNode ab = tree({{"a/b//c", 1, ""}})[0].children[0];
    EXPECT_EQ(ab.count, 1);
    EXPECT_TRUE(ab.children.isEmpty());
}

TEST(TagTreeKit, SortsSiblingsByEachMode)
{
    // b and d share date and count, so their order shows the tie rule: by name. c has no date and
    // comes last by date.
    const QList<Row> rows{{"b", 1, "2026-05-01:000001"},
                          {"a", 5, "2026-01-01:000001"},
                          {"c", 1, ""},
                          {"d", 1, "2026-05-01:000001"},
                          {"E", 2, "2026-05-24:000002"}};
    EXPECT_EQ(names(tree(rows, Mode::latestDate)), (QStringList{"E", "b", "d", "a", "c"}));
    EXPECT_EQ(names(tree(rows, Mode::count)), (QStringList{"a", "E", "b", "c", "d"}));
    // Name order ignores case: by character code "E" would come before "a".
    EXPECT_EQ(names(tree(rows, Mode::name)), (QStringList{"a", "b", "c", "d", "E"}));
    // E: 2 x 3 (yesterday) before a: 5 (long ago); b, c and d tie at 1 and follow by name.
    EXPECT_EQ(names(tree(rows, Mode::activity)), (QStringList{"E", "a", "b", "c", "d"}));

    const QList<TagNode> cased = tree({{"Tag", 1, ""}, {"tag", 1, ""}});
    EXPECT_EQ(cased.size(), 2) << "case makes two roots";
}

TEST(TagTreeKit, ActivityScoreWeighsTheLastWeekAndReadsTheDayOfASequencedDate)
{
    struct Case {
        QString latestDate;
        int score;
    };
    // The count of 5 is tripled to 15 for a date up to and including 7 days back, so 18 May still
    // gains and 17 May does not.
    const QList<Case> cases{
        {"2026-05-22", 15},        // 3 days ago
        {"2026-05-18", 15},        // 7 days ago
        {"2026-05-17", 5},         // 8 days ago
        {"2026-06-01", 15},        // in the future
        {"", 5},                   // no day
        {"2026-05-20:000003", 15}, // the all-tags form: the day before the colon counts
        {"2026-04-20:000003", 5},
    };
    for (const Case &c : cases) {
        const TagNode node{"t", "t", 5, 5, c.latestDate, {}};
        EXPECT_EQ(TagTreeKit::activityScore(node, today), c.score) << c.latestDate.toStdString();
    }
}

TEST(TagTreeKit, FiltersReservedRootsAndCountsTagsAtOrBelow)
{
    SidebarTagLists lists;
    // A reserved root is matched as a whole piece, so "备忘录x" stays. "工作" goes because the notes
    // list holds it too, with the same count.
    lists.allTags = {{"备忘录", 1, ""}, {"备忘录/x", 1, ""}, {"个人专栏/y", 1, ""}, {"得到大脑/z", 1, ""},
                     {"备忘录x", 1, ""}, {"读书", 1, ""},     {"工作", 1, ""}};
    lists.notesTags = {{"工作", 1, ""}};
    QStringList kept;
    for (const Row &row : TagTreeKit::filteredTags(lists))
        kept << row.tag;
    EXPECT_EQ(kept, (QStringList{"备忘录x", "读书"}));

    SidebarTagLists counted;
    // The counts are powers of two, so a wrongly included tag would show in the sum: 1 + 2 + 4 =
    // 7, without the 8 and the 16.
    counted.allTags = {{"a", 1, ""}, {"a/b", 2, ""}, {"a/b/c", 4, ""}, {"ab", 8, ""}, {"a-b", 16, ""}};
    EXPECT_EQ(TagTreeKit::countForTag(counted, "a", TagScope::all), 7);
    EXPECT_EQ(TagTreeKit::countForTag(counted, "zz", TagScope::all), 0);
}

TEST(TagTreeKit, MemoAndPersonalColumnScopesListTheChildrenOfTheirRoot)
{
    SidebarTagLists lists;
    EXPECT_TRUE(TagTreeKit::currentTree(lists, TagScope::notes, Mode::name, today).isEmpty());
    // Rows without the scope's root give an empty tree, the same as no rows.
    lists.notesTags = {{"其他/x", 1, ""}};
    EXPECT_TRUE(TagTreeKit::currentTree(lists, TagScope::notes, Mode::name, today).isEmpty());
    // The root itself is not listed. "旅行" has no row of its own and takes its date from "日本",
    // which puts it after "读书".
    lists.notesTags = {{"备忘录/读书", 2, "2026-05-01"}, {"备忘录/旅行/日本", 1, "2026-04-01"}};
    EXPECT_EQ(names(TagTreeKit::currentTree(lists, TagScope::notes, Mode::latestDate, today)),
              (QStringList{"读书", "旅行"}));
    lists.personalColumnTags = {{"个人专栏/月度总结", 3, "2026-05-01"}};
    EXPECT_EQ(names(TagTreeKit::currentTree(lists, TagScope::personalColumn, Mode::name, today)),
              (QStringList{"月度总结"}));
}

TEST(TagScopeKit, ReadsOnlyTheExactRawValues)
{
    // Matching is case-sensitive, and an unknown text gives no scope instead of a default.
    EXPECT_EQ(TagScopeKit::fromRawValue("personalColumn"), TagScope::personalColumn);
    EXPECT_EQ(TagScopeKit::fromRawValue("All"), std::nullopt);
    EXPECT_EQ(TagScopeKit::fromRawValue(""), std::nullopt);
}
