#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The pure rules of the sidebar's tag operations: the path a rename produces, what the
// pinned list and the selection become after a rename, merge or delete, and where a
// dragged tag lands. Tag paths compare exactly here, as everywhere in the sidebar.
namespace TagManagementRules {

// The parent of a tag path ("a/b/c" gives "a/b"); nothing for a root.
std::optional<QString> destinationParent(const QString &path);
// The full new path of a rename from the typed text: a cleaned text holding "/" is the
// whole path, otherwise it replaces the last level. Empty when the text cleans to nothing.
QString resolvedRenameTag(const QString &oldTag, const QString &text);

// The pinned list once `from` became `to`: the tag and its sub-tags, also under "备忘录/",
// remapped; repeats and blanks dropped.
QStringList pinsAfterRename(const QStringList &pins, const QString &from, const QString &to);
// The pinned list once `from` was merged into `into` (the memo group is left alone).
QStringList pinsAfterMerge(const QStringList &pins, const QString &from, const QString &into);
// The pinned list without the tag and its sub-tags.
QStringList pinsAfterDelete(const QStringList &pins, const QString &tag);
// The pinned list with the tag added at the end, or every occurrence removed.
QStringList pinsAfterToggle(const QStringList &pins, const QString &tag);

// The selection after each operation: a rename moves only the tag itself, a merge moves
// the tag and its sub-tags onto the target, a delete clears them.
std::optional<QString> selectionAfterRename(const std::optional<QString> &selected, const QString &from,
                                            const QString &to);
std::optional<QString> selectionAfterMerge(const std::optional<QString> &selected, const QString &from,
                                           const QString &into);
std::optional<QString> selectionAfterDelete(const std::optional<QString> &selected, const QString &tag);

// The new path of `dragged` dropped onto `target` ("x" onto "y" gives "y/x"); nothing when
// the drop is refused (onto itself or one of its own sub-tags).
std::optional<QString> droppedPath(const QString &dragged, const QString &target);

} // namespace TagManagementRules
