/*
 * Compares the results of the tag-path functions with fixed tables: the path a rename text leads
 * to, the pinned list and selection after each operation, and the path a drop gives. The functions
 * get plain strings and lists and answer by return value, so the tests share no state and can run
 * in any order. In the tables a null pointer stands for "no value".
 */
#include "Browser/Sidebar/TagManagementRules.h"

#include "support/QtTestPrinters.h"
#include "support/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

using namespace TagManagementRules;
using Utf8Text::l;
using Utf8Text::s;

// An empty string still gives a filled optional, so a table can tell an empty path from no path.
std::optional<QString> o(const char *utf8)
{
    return utf8 ? std::optional(s(utf8)) : std::nullopt;
}

TEST(TagManagementRules, RenameTextBecomesTheFullNewPath)
{
    // A text without an inner slash keeps the parent of the old tag ("a/b" + "c" gives "a/c"); one
    // with a slash replaces the whole path. Outer slashes go before that choice, so "/c/" counts
    // as "c". Text with nothing left gives an empty path.
    const struct {
        const char *oldTag;
        const char *text;
        const char *path;
    } cases[] = {
        {"a/b", "c", "a/c"},       {"a/b", "x/c", "x/c"}, {"a/b", "  c  ", "a/c"}, {"a/b", "c#", "a/c"},
        {"a/b", "/c/", "a/c"},     {"a", "c", "c"},       {"a/b", "# / \t", ""},   {"a/b/c", "d", "a/b/d"},
        {"a/b", "#读书/ 笔记", "读书/笔记"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolvedRenameTag(s(c.oldTag), s(c.text)), s(c.path)) << c.oldTag << " + " << c.text;
    // Empty pieces are dropped first: "a//b/" is a and b with parent a, while "/a/" is a single
    // piece without a parent.
    EXPECT_EQ(destinationParent(s("a//b/")), s("a"));
    EXPECT_EQ(destinationParent(s("/a/")), std::nullopt);
}

TEST(TagManagementRules, PinnedTagsFollowEachOperation)
{
    EXPECT_EQ(pinsAfterRename(l({"a", "a/x", "备忘录/a", "备忘录/a/x", "ab", "x/a"}), s("a"), s("b")),
              l({"b", "b/x", "备忘录/b", "备忘录/b/x", "ab", "x/a"}));
    // The renamed "a" meets a "b" that is already pinned; the earlier pin keeps its place and the
    // second is dropped.
    EXPECT_EQ(pinsAfterRename(l({"b", "c", "a"}), s("a"), s("b")), l({"b", "c"}));
    // "备忘录/备忘录" is the notes form of the renamed tag, not a sub-tag of it.
    EXPECT_EQ(pinsAfterRename(l({"备忘录/备忘录"}), s("备忘录"), s("n")), l({"备忘录/n"}));
    // Unlike a rename, a merge leaves the pinned notes form "备忘录/a" as it is.
    EXPECT_EQ(pinsAfterMerge(l({"a", "a/x", "备忘录/a", "c"}), s("a"), s("c")), l({"c", "c/x", "备忘录/a"}));
    EXPECT_EQ(pinsAfterDelete(l({"a", "ab", "a/x", "b/a"}), s("a")), l({"ab", "b/a"}));
    // Toggling off removes both copies of "a", and toggling on appends at the end.
    EXPECT_EQ(pinsAfterToggle(l({"x", "a", "y", "a"}), s("a")), l({"x", "y"}));
    EXPECT_EQ(pinsAfterToggle(l({"x"}), s("a")), l({"x", "a"}));
}

TEST(TagManagementRules, SelectionFollowsEachOperation)
{
    // A rename moves an exact match, so "a/x" stays selected, while merge and delete also catch a
    // selection below "a". "ab" shares letters but no path piece and is left alone.
    const struct {
        const char *selected;
        const char *afterRename; // a → b
        const char *afterMerge;  // a → c
        const char *afterDelete; // a
    } cases[] = {
        {"a", "b", "c", nullptr}, {"a/x", "a/x", "c", nullptr}, {"ab", "ab", "ab", "ab"}, {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<QString> selected = o(c.selected);
        EXPECT_EQ(selectionAfterRename(selected, s("a"), s("b")), o(c.afterRename)) << (c.selected ? c.selected : "none");
        EXPECT_EQ(selectionAfterMerge(selected, s("a"), s("c")), o(c.afterMerge)) << (c.selected ? c.selected : "none");
        EXPECT_EQ(selectionAfterDelete(selected, s("a")), o(c.afterDelete)) << (c.selected ? c.selected : "none");
    }
}

TEST(TagManagementRules, DroppedTagsBecomeChildrenExceptOfThemselves)
{
    // Dropping "a/b" on its own parent gives back "a/b", an unchanged path and not a refusal. "a"
    // may go under "ab", because a descendant needs the slash after the shared letters.
    const struct {
        const char *dragged;
        const char *target;
        const char *path;
    } cases[] = {
        {"x", "y", "y/x"}, {"p/x", "y", "y/x"}, {"a", "a/b", nullptr}, {"a", "a", nullptr},
        {"a/b", "a", "a/b"}, {"a", "ab", "ab/a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(droppedPath(s(c.dragged), s(c.target)), o(c.path)) << c.dragged << " onto " << c.target;
}

} // namespace
