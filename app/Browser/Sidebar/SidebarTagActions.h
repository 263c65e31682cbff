#pragma once

#include "Browser/Sidebar/TagScope.h"

#include <QPoint>
#include <QString>

class QWidget;
class SidebarModel;

// One tag row or tree-node label as the tag actions see it.
struct SidebarTagTarget {
    QString tag;
    TagScope scope = TagScope::all;
    // The row offers "unpin" rather than "pin" (a pinned row, or a pinned tag in a tree).
    bool showPin = false;
    // The number the row shows (the node's subtree total for a folder).
    int count = 0;
};

// What the sidebar's tag rows hand to whoever manages tags: the context menu, and drops
// of a dragged tag onto another tag. The rows themselves record the drag
// (SidebarModel::setDragging) and put the path on the drag as text/plain; everything a
// menu entry or a drop changes goes through the SidebarModel passed in. Main thread.
class SidebarTagActions {
public:
    virtual ~SidebarTagActions() = default;

    // A right click (or the menu key) on a row or node label. `globalPos` is where the
    // menu opens; `parent` is the widget to parent menus, sheets and confirmations to.
    virtual void showContextMenu(SidebarModel &model, const SidebarTagTarget &target, const QPoint &globalPos,
                                 QWidget *parent) = 0;

    // Whether a drop of the dragged tag (SidebarModel::draggingTag()/draggingScope()) onto
    // `targetTag` in `scope` would be taken, asked while the drag hovers the row.
    virtual bool canDropTag(const SidebarModel &model, const QString &targetTag, TagScope scope) const = 0;
    // The drop itself; the result is the drop's success reported to the drag source.
    virtual bool moveDraggedTag(SidebarModel &model, const QString &targetTag, TagScope scope) = 0;
};
