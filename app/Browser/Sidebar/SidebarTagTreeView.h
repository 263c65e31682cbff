#pragma once

#include "Browser/Sidebar/TagScope.h"
#include "DesignSystem/DSPaintedButtons.h"

#include <QPointer>
#include <QSet>
#include <QTreeView>

class DSMotion;
class SidebarModel;
class SidebarTagActions;
class TagRowDelegate;
class TagRowFades;
class TagTreeItemModel;

// One tag tree of the sidebar (or the pinned rows) in a list that is as tall as its open
// rows, so that the column scrolls as a whole. Rows are painted by TagRowDelegate. A click
// on a row selects its tag; on a node's arrow it only opens or closes the node. Open nodes
// are kept by path across reloads. Right clicks and drops go to the tag actions; pinned
// rows are also reordered by dragging them within the list. A node the user opens or closes
// moves the list's height along the expand animation; rows fade their hover look. The rows'
// labels and the nodes' arrows are its buttons; it takes no keyboard focus.
class SidebarTagTreeView : public QTreeView, public DSPaintedButtons {
    Q_OBJECT
public:
    enum class Kind { tree, pinned };

    SidebarTagTreeView(SidebarModel &model, TagTreeItemModel &rows, Kind kind, QWidget *parent = nullptr);

    void setTagActions(SidebarTagActions *actions) { m_actions = actions; }
    QSet<QString> openPaths() const { return m_openPaths; }
    // Where a row's clickable label is, in viewport coordinates.
    QRect labelRect(const QString &tag) const;
    // The row under the pointer (empty for none).
    const QString &hoveredTag() const;
    const TagRowFades &fades() const { return *m_fades; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasButtonAt(const QPoint &point) const override;

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void restoreOpenPaths();
    void fitHeight(bool animated = false);
    int openRowsHeight() const;
    void startTagDrag(const QModelIndex &index);
    // The pinned row a reordering drop at `pos` goes before (the row count for the end).
    int pinnedDropRow(const QPoint &pos) const;
    bool isOwnPinnedDrag(const QDropEvent *event) const;
    QString tagAt(const QModelIndex &index) const;
    QRect labelRect(const QModelIndex &index) const;
    // The row whose own rectangle holds `at` (viewport coordinates); empty for none.
    QString tagUnder(const QPoint &at) const;
    // Hovers what the pointer is over now, wherever the events left the hover.
    void recheckHover();

    SidebarModel &m_model;
    TagTreeItemModel &m_rows;
    const Kind m_kind;
    TagRowFades *m_fades;
    TagRowDelegate *m_delegate;
    // The list's height while a node opens or closes.
    DSMotion *m_height;
    SidebarTagActions *m_actions = nullptr;
    QSet<QString> m_openPaths;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPos;
    bool m_restoring = false;
};
