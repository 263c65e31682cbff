/*
 * Shows the trash rows in a virtual row area and turns pointer input into calls on the browser
 * model. The area asks this view, as its source, for counts, identities, heights and widgets, and
 * the view answers from TrashListModel. Row widgets report the pointer back here, where
 * m_hoveredId and m_leftId drive both the fading hover look and the place of the shared buttons.
 * The hover is kept by entry id rather than row index, so it survives a new listing that moves the
 * entry.
 */
#include "Browser/Trash/TrashListView.h"

#include "Browser/Trash/TrashHoverButtons.h"
#include "Browser/Trash/TrashRowPainter.h"
#include "Browser/Trash/TrashRowView.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSIcons.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The rows span the list's width; the row painter keeps its own margins, and the list its
// margin below the last row.
constexpr VirtualRowArea::Spacing rowSpacing{0, 0, 0};
constexpr int bottomMargin = 12;
} // namespace

// The initialisers depend on the order of declaration: the button overlay is a child of the area's
// viewport, so the area has to exist first. The first reload comes at the end of the constructor,
// once the model, the fade and the connections are in place.
TrashListView::TrashListView(TrashBrowserModel &browser, QWidget *parent)
    : QWidget(parent), m_browser(browser), m_model(new TrashListModel(browser, this)),
      m_area(new VirtualRowArea(*this, this, rowSpacing)), m_hoverButtons(new TrashHoverButtons(m_area->viewport())),
      m_hoverFade(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, bottomMargin);
    layout->addWidget(m_area);
    m_area->setAnimated(false);
    m_area->viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    m_hoverButtons->hide();
    m_hoverFade->setDuration(int(DS::Anims::hover().duration.count()));
    m_hoverFade->setEasingCurve(DS::Anims::hover().curve);
    m_hoverFade->setStartValue(0.0);
    m_hoverFade->setEndValue(1.0);
    connect(m_hoverFade, &QVariantAnimation::valueChanged, this, &TrashListView::hoverStep);

    // Follows the model's signal rather than the browser's, so the rows are already rebuilt when
    // the area reloads.
    connect(m_model, &TrashListModel::rowsChanged, this, &TrashListView::rowsChanged);
    connect(&browser, &TrashBrowserModel::selectionChanged, this, &TrashListView::refreshRows);
    connect(m_area, &VirtualRowArea::visibleRowsChanged, this, [this] { placeHoverButtons(); });
    connect(m_hoverButtons, &TrashHoverButtons::restoreClicked, this, [this] {
        const int row = m_model->rowOfEntry(m_hoveredId);
        // The entry goes out as a copy, because the row only points into the browser's listing,
        // which may be replaced while the call is still running.
        if (row >= 0)
            m_browser.restoreEntry(DayStore::TrashEntry(*m_model->listedRow(row).entry));
    });
    connect(m_hoverButtons, &TrashHoverButtons::pointerLeft, this, &TrashListView::pointerLeft);
    connect(m_hoverButtons, &TrashHoverButtons::deleteClicked, this, [this] {
        const int row = m_model->rowOfEntry(m_hoveredId);
        if (row >= 0)
            m_browser.requestDeleteEntry(DayStore::TrashEntry(*m_model->listedRow(row).entry));
    });
    m_area->reload();
}

int TrashListView::rowCount() const
{
    return m_model->rowCount();
}

qint64 TrashListView::rowIdentity(int row) const
{
    return m_model->rowIdentity(row);
}

int TrashListView::rowKind(int) const
{
    // One widget paints any kind of row.
    return 0;
}

QWidget *TrashListView::createRow(int, QWidget *parent)
{
    return new TrashRowView(*this, parent);
}

void TrashListView::bindRow(QWidget *widget, int row)
{
    // The cast holds because createRow() makes no other type of widget.
    static_cast<TrashRowView *>(widget)->bind(row);
}

int TrashListView::estimatedHeight(int row) const
{
    // Uses the listed row, as row() would make the texts of rows that are only being measured.
    return TrashRowPainter::estimatedHeight(m_model->listedRow(row), m_area->viewport()->width());
}

QWidget *TrashListView::showRow(int row)
{
    m_area->scrollToRow(row, VirtualRowArea::Alignment::center);
    return rowWidget(row);
}

void TrashListView::refreshRows()
{
    // A selection change moves no rows, so binding the built ones again is enough and no reload is
    // needed.
    m_area->rebind();
}

void TrashListView::rowsChanged()
{
    m_area->reload();
    // The hovered entry may have left the listing, which ends the hover. If it is still there, its
    // row may have moved, so the buttons follow it.
    if (m_model->rowOfEntry(m_hoveredId) < 0)
        setHoveredId({});
    else
        placeHoverButtons();
}

void TrashListView::setHoveredId(const QString &id)
{
    if (id == m_hoveredId)
        return;
    m_leftId = m_hoveredId;
    m_hoveredId = id;
    // start() does nothing on a running animation, so it is stopped first; the new fade then
    // begins at 0.
    m_hoverFade->stop();
    m_hoverFade->start();
    hoverStep();
    placeHoverButtons(true);
}

// One animation serves two rows: at progress 0.3 the hovered row is at 0.3 and the one just left
// at 0.7. At the end the left row reaches 0, so m_leftId needs no clearing.
qreal TrashListView::hoverOf(int row) const
{
    const TrashListModel::ListedRow &shown = m_model->listedRow(row);
    if (shown.kind != TrashListModel::Row::Kind::entry)
        return 0;
    const qreal progress = m_hoverFade->currentValue().toReal();
    if (!m_hoveredId.isEmpty() && m_hoveredId == shown.entry->id())
        return progress;
    if (!m_leftId.isEmpty() && m_leftId == shown.entry->id())
        return 1 - progress;
    return 0;
}

void TrashListView::hoverStep()
{
    // Only these two rows change during a fade, so the others are not repainted.
    for (const QString &id : {m_hoveredId, m_leftId}) {
        if (QWidget *widget = id.isEmpty() ? nullptr : rowWidget(m_model->rowOfEntry(id)))
            widget->update();
    }
}

void TrashListView::placeHoverButtons(bool arriving)
{
    QWidget *widget = m_hoveredId.isEmpty() ? nullptr : rowWidget(m_model->rowOfEntry(m_hoveredId));
    if (!widget) {
        // They fade out where they stood, with the row's hover look.
        m_hoverButtons->disappear();
        return;
    }
    m_hoverButtons->adjustSize();
    m_hoverButtons->setGeometry(TrashRowPainter::hoverButtonsRect(widget->geometry(), m_hoverButtons->sizeHint()));
    // Buttons already standing on the row are only moved and raised, so scrolling does not restart
    // their fade. They appear anew for a new entry, or when its row is built again after they had
    // begun to leave.
    if (arriving || m_hoverButtons->isHidden() || m_hoverButtons->isLeaving())
        m_hoverButtons->appear();
    else
        m_hoverButtons->raise(); // over rows built since
}

bool TrashListView::isOnEntryCard(int row, const QRect &rect, const QPoint &point) const
{
    // The kind is checked first, so callers that get true may use the row's entry pointer, which
    // is null for the other kinds.
    return m_model->listedRow(row).kind == TrashListModel::Row::Kind::entry
        && TrashRowPainter::cardRect(rect).contains(point);
}

void TrashListView::pointerMoved(int row, const QRect &rect, const QPoint &point)
{
    // A point in the margin around a card counts as no entry, so the hover ends at the card's
    // edge, not at the widget's.
    setHoveredId(isOnEntryCard(row, rect, point) ? m_model->listedRow(row).entry->id() : QString());
}

void TrashListView::pointerLeft()
{
    // The buttons lie over the hovered card: moving onto them leaves the row's widget, and
    // off them leaves the buttons, but only leaving the card ends the hover. Where the
    // pointer is, not which widget is told first, decides.
    QWidget *widget = m_hoveredId.isEmpty() ? nullptr : rowWidget(m_model->rowOfEntry(m_hoveredId));
    // The cursor is mapped into the widget's own coordinates, so the card is taken from rect() and
    // not from geometry().
    if (widget && TrashRowPainter::cardRect(widget->rect()).contains(widget->mapFromGlobal(QCursor::pos())))
        return;
    setHoveredId({});
}

// Gives the pressable area for each kind of row. The select-all icon and the entry mark are grown
// by 4 on every side, so a mark 16 wide would take presses across 24; the day's control is used at
// its own size.
bool TrashListView::isOnMark(int row, const QRect &rect, const QPoint &point) const
{
    switch (m_model->listedRow(row).kind) {
    case TrashListModel::Row::Kind::selectAll:
        return TrashRowPainter::selectAllIconRect(rect).adjusted(-4, -4, 4, 4).contains(point);
    case TrashListModel::Row::Kind::dayHeader: return TrashRowPainter::daySelectRect(rect).contains(point);
    case TrashListModel::Row::Kind::entry:
        return TrashRowPainter::markRect(rect).adjusted(-4, -4, 4, 4).contains(point);
    }
    return false;
}

void TrashListView::pressed(int row, const QRect &rect, const QPoint &point)
{
    // A press elsewhere on the row changes nothing, so a card can be clicked without selecting its
    // entry.
    if (!isOnMark(row, rect, point))
        return;
    const TrashListModel::ListedRow &shown = m_model->listedRow(row);
    switch (shown.kind) {
    case TrashListModel::Row::Kind::selectAll: m_browser.toggleSelectAllListed(); break;
    case TrashListModel::Row::Kind::dayHeader: m_browser.selectDay(shown.day); break;
    case TrashListModel::Row::Kind::entry: m_browser.toggleSelected(shown.entry->id()); break;
    }
}

// The row must be an entry row, since its entry pointer is followed unchecked; contextMenu() makes
// sure of that through isOnEntryCard().
QList<QAction *> TrashListView::contextActions(int row, QObject *owner)
{
    // Copied into both actions, because they fire later, when a new listing may have replaced the
    // entry the row points to.
    const DayStore::TrashEntry entry = *m_model->listedRow(row).entry;
    auto *restore = new QAction(QIcon(DS::Icons::tinted(QStringLiteral("arrow.uturn.backward"), QSize(14, 14),
                                                        palette().color(QPalette::Text))),
                                QStringLiteral("恢复"), owner);
    connect(restore, &QAction::triggered, this, [this, entry] { m_browser.restoreEntry(entry); });
    auto *separator = new QAction(owner);
    separator->setSeparator(true);
    auto *remove = new QAction(
        QIcon(DS::Icons::tinted(QStringLiteral("xmark.circle"), QSize(14, 14), palette().color(QPalette::Text))),
        QStringLiteral("永久删除"), owner);
    connect(remove, &QAction::triggered, this, [this, entry] { m_browser.requestDeleteEntry(entry); });
    return {restore, separator, remove};
}

void TrashListView::contextMenu(int row, const QRect &rect, const QPoint &point, const QPoint &globalPoint)
{
    if (!isOnEntryCard(row, rect, point))
        return;
    // The menu lives on the stack and owns the actions, so they go with it once exec() returns.
    QMenu menu(this);
    menu.addActions(contextActions(row, &menu));
    menu.exec(globalPoint);
}
