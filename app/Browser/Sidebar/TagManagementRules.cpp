/*
 * Computes paths, pins and selections for tag operations from plain values, changing no stored
 * state. Nearly all of it rests on isAtOrBelow(), which decides whether a path belongs to a tag's
 * subtree, and remapped(), which moves such a path to a new prefix. The results for pins and
 * selection are separate functions, because one operation can treat the two differently.
 */
#include "Browser/Sidebar/TagManagementRules.h"

#include "Core/Storage/TagManagementStore.h"
#include "Core/TagUtilities.h"

namespace {

const QString notesRoot = QStringLiteral("备忘录/");

// The added "/" keeps siblings apart: "work/a" is below "work", but "workshop" is not.
bool isAtOrBelow(const QString &path, const QString &tag)
{
    return path == tag || path.startsWith(tag + QLatin1Char('/'));
}

// `path` with its leading `from` replaced by `to` when it is `from` or below it.
std::optional<QString> remapped(const QString &path, const QString &from, const QString &to)
{
    if (!isAtOrBelow(path, from))
        return std::nullopt;
    // The remainder keeps its leading "/": "a/b" from "a" to "x" gives "x" + "/b".
    return to + path.mid(from.size());
}

} // namespace

namespace TagManagementRules {

std::optional<QString> destinationParent(const QString &path)
{
    // Empty levels are skipped, so "a//b" has the parent "a" and "/a" has none.
    const QStringList levels = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (levels.size() < 2)
        return std::nullopt;
    return levels.first(levels.size() - 1).join(QLatin1Char('/'));
}

// For the old tag "a/b", typing "c" gives "a/c", while typing "x/c" gives "x/c".
QString resolvedRenameTag(const QString &oldTag, const QString &text)
{
    const QString cleaned = TagManagementStore::cleanedPath(text);
    if (cleaned.isEmpty() || cleaned.contains(QLatin1Char('/')))
        return cleaned;
    const std::optional<QString> parent = destinationParent(oldTag);
    return parent ? *parent + QLatin1Char('/') + cleaned : cleaned;
}

QStringList pinsAfterRename(const QStringList &pins, const QString &from, const QString &to)
{
    const QString notesFrom = notesRoot + from;
    const QString notesTo = notesRoot + to;
    QStringList result;
    for (const QString &pin : pins) {
        // The tag itself before a sub-tag: "备忘录/x" is the notes form of "x" even when
        // "备忘录" itself is renamed.
        if (pin == from)
            result.append(to);
        else if (pin == notesFrom)
            result.append(notesTo);
        else
            result.append(remapped(pin, from, to).value_or(remapped(pin, notesFrom, notesTo).value_or(pin)));
    }
    // A rename can make two pins equal: with "a" and "b" pinned, "a" to "b" leaves one "b".
    return TagUtilities::uniqueTags(result);
}

// Pinned sub-tags keep their tail: merging "a" into "t" turns "a/b" into "t/b", whereas
// selectionAfterMerge() gives "t" for the same path.
QStringList pinsAfterMerge(const QStringList &pins, const QString &from, const QString &into)
{
    QStringList result;
    for (const QString &pin : pins)
        result.append(remapped(pin, from, into).value_or(pin));
    return TagUtilities::uniqueTags(result);
}

QStringList pinsAfterDelete(const QStringList &pins, const QString &tag)
{
    QStringList result = pins;
    result.removeIf([&tag](const QString &pin) { return isAtOrBelow(pin, tag); });
    return result;
}

QStringList pinsAfterToggle(const QStringList &pins, const QString &tag)
{
    QStringList result = pins;
    // removeAll() returns how many it removed; zero means the tag was not pinned.
    if (result.removeAll(tag) == 0)
        result.append(tag);
    return result;
}

std::optional<QString> selectionAfterRename(const std::optional<QString> &selected, const QString &from,
                                            const QString &to)
{
    // An empty selection equals no tag and passes through. A selected sub-tag also stays: renaming
    // "a" leaves "a/b" selected.
    return selected == from ? std::optional(to) : selected;
}

std::optional<QString> selectionAfterMerge(const std::optional<QString> &selected, const QString &from,
                                           const QString &into)
{
    return selected && isAtOrBelow(*selected, from) ? std::optional(into) : selected;
}

std::optional<QString> selectionAfterDelete(const std::optional<QString> &selected, const QString &tag)
{
    return selected && isAtOrBelow(*selected, tag) ? std::nullopt : selected;
}

// Only the last level travels: "a/b" onto "c" gives "c/b". Onto its own parent "a" it gives "a/b"
// again, which is a value and not a refusal.
std::optional<QString> droppedPath(const QString &dragged, const QString &target)
{
    if (isAtOrBelow(target, dragged))
        return std::nullopt;
    return target + QLatin1Char('/') + dragged.section(QLatin1Char('/'), -1);
}

} // namespace TagManagementRules
