#pragma once

#include "Browser/Sidebar/SidebarTagLists.h"
#include "Browser/Sidebar/TagNode.h"
#include "Browser/Sidebar/TagScope.h"
#include "Core/Storage/TagConfig.h"

#include <QDate>

// The rules that turn the sidebar's flat tag lists into sorted trees. Pure; grouping and
// matching of paths are exact and case-sensitive.
namespace TagTreeKit {

using TagRow = SidebarTagLists::TagRow;
using SortMode = TagConfig::SortMode;

// Whether `tag` equals `root` or continues it after a "/".
bool liesInside(const QString &tag, const QString &root);

// The entries of the all-tags tree: allTags without the three reserved roots and without
// any tag listed under the notes or the personal column.
QList<TagRow> filteredTags(const SidebarTagLists &lists);

// The recency weight of the activity order: the count tripled when the node's newest use
// ("yyyy-MM-dd", optionally followed by ":" and a sequence number) is at most seven days
// before `today` (or after it); the bare count otherwise or without a day.
int activityScore(const TagNode &node, const QDate &today);

// Siblings in the order of `mode`, stably.
void sortNodes(QList<TagNode> &nodes, SortMode mode, const QDate &today);

// The sorted roots of a list, every node with its sorted subtree.
QList<TagNode> buildTagTree(const QList<TagRow> &rows, SortMode mode, const QDate &today);

// What a scope's group lists at its top level: the all-tags roots, or the children of the
// "备忘录" / "个人专栏" root.
QList<TagNode> currentTree(const SidebarTagLists &lists, TagScope scope, SortMode mode, const QDate &today);

// The number a tag row shows: the counts of the scope's list (allTags unfiltered) at or
// below the tag.
int countForTag(const SidebarTagLists &lists, const QString &tag, TagScope scope);

const QList<TagRow> &rowsOf(const SidebarTagLists &lists, TagScope scope);

} // namespace TagTreeKit
