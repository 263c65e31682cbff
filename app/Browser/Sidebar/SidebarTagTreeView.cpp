/*
 * Shows one tag model as a list whose size hint is the height of its open rows, so the layout
 * around it grows and shrinks with it. A left press on a row is held in m_pressed until a release
 * makes it a click or enough movement makes it a tag drag. Presses on the arrows go to QTreeView,
 * whose expanded and collapsed signals keep m_openPaths and the height in step. A model reset
 * closes the nodes, and the open ones are then found again by path.
 */
#include "Browser/Sidebar/SidebarTagTreeView.h"

#include "Browser/Sidebar/SidebarModel.h"
#include "Browser/Sidebar/SidebarTagActions.h"
#include "Browser/Sidebar/TagRowDelegate.h"
#include "Browser/Sidebar/TagRowFades.h"
#include "Browser/Sidebar/TagTreeItemModel.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSMotion.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QHoverEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

// The delegate is given *m_fades, so m_fades has to stay declared before m_delegate in the class:
// members are initialised in declaration order.
SidebarTagTreeView::SidebarTagTreeView(SidebarModel &model, TagTreeItemModel &rows, Kind kind, QWidget *parent)
    : QTreeView(parent), m_model(model), m_rows(rows), m_kind(kind), m_fades(new TagRowFades(viewport())),
      m_delegate(new TagRowDelegate(model, *m_fades, this)), m_height(new DSMotion(this))
{
    setModel(&rows);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setRootIsDecorated(kind == Kind::tree);
    setIndentation(kind == Kind::tree ? 14 : 0);
    // openRowsHeight() multiplies one row height by the number of rows, which holds only while all
    // rows are equally tall.
    setUniformRowHeights(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setDropIndicatorShown(kind == Kind::pinned);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // A node opening or closing moves the list's height; its rows already sit where they end up.
    m_height->setRepaintsOwner(false);
    connect(m_height, &DSMotion::valueChanged, this, &QWidget::updateGeometry);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // restoreOpenPaths() walks m_openPaths while its own expand() calls emit this signal, so
        // the set must not be written to then. The height also jumps instead of animating during a
        // restore.
        if (!m_restoring)
            m_openPaths.insert(tagAt(index));
        fitHeight(!m_restoring);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        // Only the closed node's own path goes. Open nodes beneath it keep theirs, so they show
        // open again when it is reopened.
        m_openPaths.remove(tagAt(index));
        fitHeight(true);
    });
    // Connected after setModel(), so QTreeView's own reset handling, which forgets the expanded
    // nodes, runs before the paths are opened again.
    connect(&rows, &QAbstractItemModel::modelReset, this, &SidebarTagTreeView::restoreOpenPaths);
    m_fades->setSelectedTag(model.selectedTag());
    connect(&model, &SidebarModel::selectedTagChanged, this, [this] {
        m_fades->setSelectedTag(m_model.selectedTag());
        viewport()->update();
    });
    connect(&model, &SidebarModel::tagFontSizeChanged, this, [this] {
        // The view keeps the row height it laid out with, so a new font size needs a fresh layout
        // besides the new list height.
        scheduleDelayedItemsLayout();
        fitHeight();
    });
    fitHeight();
}

QString SidebarTagTreeView::tagAt(const QModelIndex &index) const
{
    return index.data(TagTreeItemModel::TagRole).toString();
}

void SidebarTagTreeView::restoreOpenPaths()
{
    // A node the user opened stays open while its path still exists.
    m_restoring = true;
    // Paths that no longer exist are dropped here: with "a" and "a/b" open and only "a" left after
    // the reset, kept holds "a", and an "a/b" that comes back later starts closed.
    QSet<QString> kept;
    for (const QString &path : std::as_const(m_openPaths)) {
        const QModelIndex index = m_rows.indexOfTag(path);
        if (index.isValid()) {
            expand(index);
            kept.insert(path);
        }
    }
    m_openPaths = kept;
    m_restoring = false;
    fitHeight();
}

void SidebarTagTreeView::fitHeight(bool animated)
{
    if (!animated) {
        m_height->finish();
    } else {
        // The widget still has its old height here, which makes it the starting point: going from
        // three open rows to five at 24 pixels each runs from 72 to 120. A motion already under
        // way is not set back to that height, only given a new target.
        if (!m_height->isRunning())
            m_height->jumpTo(height());
        m_height->animateTo(openRowsHeight(), DS::Anims::expand());
    }
    updateGeometry();
}

int SidebarTagTreeView::openRowsHeight() const
{
    int rows = 0;
    // indexBelow() steps through rows as shown and skips the children of closed nodes. An empty
    // model gives an invalid first index and so a height of 0.
    for (QModelIndex index = m_rows.index(0, 0); index.isValid(); index = indexBelow(index))
        ++rows;
    return rows * TagRowDelegate::rowHeight(m_model.tagFontSize());
}

QSize SidebarTagTreeView::sizeHint() const
{
    // The vertical size policy is Fixed, so the layout takes this height as it is. While the
    // motion runs, each new value calls updateGeometry(), which has the hint read again.
    return QSize(200, m_height->isRunning() ? qRound(m_height->value()) : openRowsHeight());
}

const QString &SidebarTagTreeView::hoveredTag() const
{
    return m_fades->hoveredTag();
}

QString SidebarTagTreeView::tagUnder(const QPoint &at) const
{
    // A row is hovered over its own rectangle, not over the arrow column beside it.
    const QModelIndex index = indexAt(at);
    return index.isValid() && visualRect(index).contains(at) ? tagAt(index) : QString();
}

void SidebarTagTreeView::recheckHover()
{
    // A popup or a modal window takes the pointer's events while it is open, and once it
    // closes Qt sends no leave to the row it left: ask where the pointer is now.
    const QPoint global = QCursor::pos();
    const bool reachable = !QApplication::activePopupWidget() && !QApplication::activeModalWidget()
        && QApplication::widgetAt(global) == viewport();
    m_fades->setHoveredTag(reachable ? tagUnder(viewport()->mapFromGlobal(global)) : QString());
}

bool SidebarTagTreeView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_fades->setHoveredTag(tagUnder(static_cast<QHoverEvent *>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave: m_fades->setHoveredTag({}); break;
    // A sheet or alert over the window is closing; asked once it is gone.
    case QEvent::WindowUnblocked:
        QMetaObject::invokeMethod(this, &SidebarTagTreeView::recheckHover, Qt::QueuedConnection);
        break;
    default: break;
    }
    return QTreeView::viewportEvent(event);
}

QRect SidebarTagTreeView::labelRect(const QString &tag) const
{
    const QModelIndex index = m_rows.indexOfTag(tag);
    return index.isValid() ? labelRect(index) : QRect();
}

QRect SidebarTagTreeView::labelRect(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // initViewItemOption() fills in the font, palette and state but not the row's place, and the
    // delegate measures the label from that rectangle.
    option.rect = visualRect(index);
    return m_delegate->labelHitRect(option, index);
}

void SidebarTagTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Cleared before anything else, so a press on an arrow, on empty space or with another button
    // cannot leave an earlier row waiting for its release.
    m_pressed = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // With an indentation of 14 a top-level row starts at x 14, so a press at x 6 is on its arrow.
    // Pinned rows have no indentation and start at 0, so this does not apply to them.
    if (event->position().x() < visualRect(index).left()) {
        // The node's arrow: open or close only.
        QTreeView::mousePressEvent(event);
        return;
    }
    // QTreeView does not get this press: whether it is a click or a drag is settled later. The
    // index is persistent, so if a reload removes the row while the button is down it turns
    // invalid and the release selects nothing.
    m_pressed = index;
    m_pressPos = event->position().toPoint();
}

void SidebarTagTreeView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed.isValid() && event->buttons().testFlag(Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex index = m_pressed;
        // Cleared before the drag starts, because the drag runs its own event loop and a release
        // after it must not count as a click.
        m_pressed = QPersistentModelIndex();
        startTagDrag(index);
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void SidebarTagTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    // A click needs its press and release on the same row. The label check below narrows it
    // further: a release beside the label, still on the row, does nothing.
    if (!pressed.isValid() || indexAt(event->position().toPoint()) != pressed) {
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    if (labelRect(pressed).contains(event->position().toPoint()))
        m_model.clickTag(tagAt(pressed));
}

bool SidebarTagTreeView::hasButtonAt(const QPoint &point) const
{
    // The point comes in this widget's coordinates, while indexAt() and visualRect() work in the
    // viewport's.
    const QPoint at = viewport()->mapFrom(this, point);
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return false;
    // Left of the row lies its node's arrow, as a press takes it.
    if (at.x() < visualRect(index).left())
        return model()->hasChildren(index);
    return labelRect(index).contains(at);
}

void SidebarTagTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is just another click: no editing, no expanding.
    mousePressEvent(event);
}

void SidebarTagTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !m_actions)
        return;
    const QString tag = tagAt(index);
    const SidebarTagTarget target{tag, m_rows.scope(), m_model.pinnedTags().contains(tag),
                                  index.data(TagTreeItemModel::CountRole).toInt()};
    m_actions->showContextMenu(m_model, target, event->globalPos(), this);
    // The menu holds the pointer until it closes; whatever it opened then is checked
    // when that closes in turn.
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        connect(menu, &QMenu::aboutToHide, this, &SidebarTagTreeView::recheckHover, Qt::QueuedConnection);
}

void SidebarTagTreeView::startTagDrag(const QModelIndex &index)
{
    const QString tag = tagAt(index);
    // The model outlives this view, which the drag's own event loop may see go.
    SidebarModel &model = m_model;
    // Set before exec(), which blocks until the drag ends: the tag actions ask the model for the
    // dragged tag while it hovers over rows and when it drops.
    model.setDragging(tag, m_rows.scope());
    auto *mime = new QMimeData;
    mime->setText(tag);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    // Taken or not, the drag is over: a later drop from elsewhere must find no tag to move.
    model.clearDragging();
}

bool SidebarTagTreeView::isOwnPinnedDrag(const QDropEvent *event) const
{
    return m_kind == Kind::pinned && event->source() == this;
}

int SidebarTagTreeView::pinnedDropRow(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return m_rows.rowCount();
    const QRect rect = visualRect(index);
    // The upper half of a row means before it, the rest after it. With 24-pixel rows, y 30 lies in
    // row 1, whose centre is 35, and gives 1; y 40 gives 2.
    return pos.y() < rect.center().y() ? index.row() : index.row() + 1;
}

void SidebarTagTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    // Any text is let in at this point; whether a given row takes it is decided on each move and
    // again at the drop.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarTagTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    if (isOwnPinnedDrag(event)) {
        event->acceptProposedAction();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_actions && m_actions->canDropTag(m_model, tagAt(index), m_rows.scope()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarTagTreeView::dropEvent(QDropEvent *event)
{
    if (isOwnPinnedDrag(event)) {
        const QString dragged = event->mimeData()->text();
        // The tag is looked up again by its text, as the pinned tags may have changed during the
        // drag; if it is gone, from is -1 and nothing moves. The target row counts the dragged row
        // as still in place: the first of three dropped below the last gives 0 and 3.
        const int from = int(m_model.pinnedTags().indexOf(dragged));
        if (from >= 0)
            m_model.movePinnedTag(from, pinnedDropRow(event->position().toPoint()));
        event->acceptProposedAction();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A drop on empty space has no target tag and is ignored, as is one the actions turn down.
    const bool moved = index.isValid() && m_actions && m_actions->moveDraggedTag(m_model, tagAt(index), m_rows.scope());
    if (moved)
        event->acceptProposedAction();
    else
        event->ignore();
}
