/*
 * Turns flat lists of tag paths into sorted trees and adds up counts over them. A list is narrowed
 * to the rows of a scope, accumulated into nodes found by name, then copied recursively into plain
 * nodes whose siblings are sorted level by level. A row's count goes to each node along its path,
 * while the newest date is the largest text seen there.
 */
#include "Browser/Sidebar/TagTreeKit.h"

#include "Core/Extensions/DateKit.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

namespace TagTreeKit {
namespace {

const QStringList reservedRoots{SidebarTagSummaryKit::notesRoot, SidebarTagSummaryKit::personalColumnRoot,
                                SidebarTagSummaryKit::dedaoRoot};

// A node being accumulated: children keep the order in which their names first appear.
struct Accumulator {
    QString name;
    QString tag;
    int count = 0;
    int ownCount = 0;
    // Tells "no row with exactly this path yet" apart from a row whose count is 0.
    bool hasOwn = false;
    QString latestDate;
    // Each node is allocated on its own, so the pointers in childByName stay valid when this
    // vector grows.
    std::vector<std::unique_ptr<Accumulator>> children;
    QHash<QString, Accumulator *> childByName;

    Accumulator &child(const QString &childName, const QString &path)
    {
        if (Accumulator *found = childByName.value(childName))
            return *found;
        auto made = std::make_unique<Accumulator>();
        made->name = childName;
        made->tag = path;
        Accumulator *raw = made.get();
        children.push_back(std::move(made));
        childByName.insert(childName, raw);
        return *raw;
    }

    void add(const TagRow &row)
    {
        count += row.count;
        // Plain text comparison works because year, month and day have fixed widths: "2024-05-02"
        // is greater than "2024-04-30". An empty date never replaces another.
        if (!row.latestDate.isEmpty() && row.latestDate > latestDate)
            latestDate = row.latestDate;
    }
};

// Works from the bottom up: each child is complete, its own children sorted, before its siblings
// are put in order.
TagNode finish(const Accumulator &accumulator, SortMode mode, const QDate &today)
{
    TagNode node{accumulator.name, accumulator.tag, accumulator.count, accumulator.ownCount,
                 accumulator.latestDate, {}};
    node.children.reserve(accumulator.children.size());
    for (const auto &child : accumulator.children)
        node.children.append(finish(*child, mode, today));
    sortNodes(node.children, mode, today);
    return node;
}

} // namespace

bool liesInside(const QString &tag, const QString &root)
{
    // The character after the root must be a slash: "work/a" lies inside "work", "workshop" does
    // not. The size test comes first so that at() stays within the text.
    return tag == root || (tag.size() > root.size() && tag.startsWith(root) && tag.at(root.size()) == u'/');
}

// Returns a reference into `lists`, which must outlive its use.
const QList<TagRow> &rowsOf(const SidebarTagLists &lists, TagScope scope)
{
    switch (scope) {
    case TagScope::notes:
        return lists.notesTags;
    case TagScope::personalColumn:
        return lists.personalColumnTags;
    case TagScope::all:
        break;
    }
    return lists.allTags;
}

QList<TagRow> filteredTags(const SidebarTagLists &lists)
{
    // These tags are matched exactly, unlike the reserved roots: "a/b" listed under the notes
    // removes "a/b" here but keeps "a/b/c".
    QSet<QString> listedElsewhere;
    for (const TagRow &row : lists.notesTags)
        listedElsewhere.insert(row.tag);
    for (const TagRow &row : lists.personalColumnTags)
        listedElsewhere.insert(row.tag);
    QList<TagRow> kept;
    for (const TagRow &row : lists.allTags) {
        const bool reserved = std::any_of(reservedRoots.begin(), reservedRoots.end(),
                                          [&row](const QString &root) { return liesInside(row.tag, root); });
        if (!reserved && !listedElsewhere.contains(row.tag))
            kept.append(row);
    }
    return kept;
}

int activityScore(const TagNode &node, const QDate &today)
{
    // The all-tags list writes "yyyy-MM-dd:NNNNNN"; the day is the part before the colon.
    const std::optional<QDate> day = DateKit::parseDay(node.latestDate.section(u':', 0, 0));
    if (!day)
        return node.count;
    // A later day gives a negative distance and so counts as recent. With a count of 4 and today 8
    // May, a last use on 1 May scores 12 and one on 30 April scores 4.
    return day->daysTo(today) <= 7 ? node.count * 3 : node.count;
}

void sortNodes(QList<TagNode> &nodes, SortMode mode, const QDate &today)
{
    // Names are compared by the collator's locale rules, ignoring case; names it finds equal keep
    // the order they came in.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto nameBefore = [&collator](const TagNode &a, const TagNode &b) {
        return collator.compare(a.name, b.name) < 0;
    };
    switch (mode) {
    case SortMode::latestDate:
        std::stable_sort(nodes.begin(), nodes.end(), [&](const TagNode &a, const TagNode &b) {
            if (a.latestDate != b.latestDate)
                return a.latestDate > b.latestDate; // "" is the smallest text, so it sorts last
            return nameBefore(a, b);
        });
        return;
    case SortMode::count:
        std::stable_sort(nodes.begin(), nodes.end(), [&](const TagNode &a, const TagNode &b) {
            if (a.count != b.count)
                return a.count > b.count;
            return nameBefore(a, b);
        });
        return;
    case SortMode::name:
        std::stable_sort(nodes.begin(), nodes.end(), nameBefore);
        return;
    case SortMode::activity: {
        // A recent node with a count of 3 scores 9 and so precedes an old one with a count of 8;
        // equal scores fall back to the name.
        std::stable_sort(nodes.begin(), nodes.end(), [&](const TagNode &a, const TagNode &b) {
            const int scoreA = activityScore(a, today);
            const int scoreB = activityScore(b, today);
            if (scoreA != scoreB)
                return scoreA > scoreB;
            return nameBefore(a, b);
        });
        return;
    }
    }
}

QList<TagNode> buildTagTree(const QList<TagRow> &rows, SortMode mode, const QDate &today)
{
    // One pass over the rows: each row adds to its root and to every node on its path up
    // to the first empty component (a doubled "/" or a trailing one ends the path there).
    Accumulator top;
    // Rows "a/b" with 2 and "a" with 3 give node a a count of 5, of which 3 are its own, and node
    // b a count of 2.
    for (const TagRow &row : rows) {
        const QStringList components = row.tag.split(u'/');
        Accumulator *node = &top.child(components.first(), components.first());
        node->add(row);
        QString path = components.first();
        qsizetype depth = 1;
        for (; depth < components.size() && !components.at(depth).isEmpty(); ++depth) {
            path += u'/' + components.at(depth);
            node = &node->child(components.at(depth), path);
            node->add(row);
        }
        // Only a path walked to its end has an entry of its own; "a//b" stops at a and adds to its
        // count alone. The first of several equal rows sets ownCount, so "a" with 3 and again with
        // 4 gives a count of 7 and an own count of 3.
        if (depth == components.size() && !node->hasOwn) {
            node->hasOwn = true;
            node->ownCount = row.count;
        }
    }
    QList<TagNode> roots;
    roots.reserve(top.children.size());
    for (const auto &root : top.children)
        roots.append(finish(*root, mode, today));
    // finish() sorts only below the node it is given, so the roots need their own sort.
    sortNodes(roots, mode, today);
    return roots;
}

QList<TagNode> currentTree(const SidebarTagLists &lists, TagScope scope, SortMode mode, const QDate &today)
{
    if (scope == TagScope::all)
        return buildTagTree(filteredTags(lists), mode, today);
    const QString root =
        scope == TagScope::notes ? SidebarTagSummaryKit::notesRoot : SidebarTagSummaryKit::personalColumnRoot;
    QList<TagRow> under;
    for (const TagRow &row : rowsOf(lists, scope)) {
        if (liesInside(row.tag, root))
            under.append(row);
    }
    // Every row left starts at `root`, so the tree is built with it on top and then unwrapped to
    // its children. With no such rows the result is empty.
    for (const TagNode &node : buildTagTree(under, mode, today)) {
        if (node.tag == root)
            return node.children;
    }
    return {};
}

int countForTag(const SidebarTagLists &lists, const QString &tag, TagScope scope)
{
    int total = 0;
    // Each row counts once: for "a", rows "a" with 3, "a/b" with 2 and "ab" with 5 give 5.
    for (const TagRow &row : rowsOf(lists, scope)) {
        if (liesInside(row.tag, tag))
            total += row.count;
    }
    return total;
}

} // namespace TagTreeKit
