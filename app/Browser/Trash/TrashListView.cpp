#include "Browser/Trash/TrashListView.h"

#include "Browser/Trash/TrashHoverButtons.h"
#include "Browser/Trash/TrashRowDelegate.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSIcons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVariantAnimation>

TrashListView::TrashListView(TrashBrowserModel &browser, QWidget *parent)
    : QListView(parent)
    , m_browser(browser)
    , m_model(new TrashListModel(browser, this))
    , m_delegate(new TrashRowDelegate(this))
    , m_hoverButtons(new TrashHoverButtons(viewport()))
    , m_hoverFade(new QVariantAnimation(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, 12);
    m_hoverButtons->hide();
    m_hoverFade->setDuration(int(DS::Anims::hover().duration.count()));
    m_hoverFade->setEasingCurve(DS::Anims::hover().curve);
    m_hoverFade->setStartValue(0.0);
    m_hoverFade->setEndValue(1.0);
    connect(m_hoverFade, &QVariantAnimation::valueChanged, this, &TrashListView::hoverStep);

    connect(m_model, &QAbstractItemModel::modelReset, this, &TrashListView::rowsReset);
    connect(&browser, &TrashBrowserModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_hoverButtons, &TrashHoverButtons::restoreClicked, this, [this] {
        const int row = m_model->rowOfEntry(m_hoveredId);
        if (row >= 0)
            m_browser.restoreEntry(m_model->row(row).entry);
    });
    connect(m_hoverButtons, &TrashHoverButtons::deleteClicked, this, [this] {
        const int row = m_model->rowOfEntry(m_hoveredId);
        if (row >= 0)
            m_browser.requestDeleteEntry(m_model->row(row).entry);
    });
}

void TrashListView::rowsReset()
{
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
    m_hoverFade->stop();
    m_hoverFade->start();
    hoverStep();
    placeHoverButtons(true);
}

void TrashListView::hoverStep()
{
    m_delegate->setHover(m_hoveredId, m_leftId, m_hoverFade->currentValue().toReal());
    viewport()->update();
}

void TrashListView::placeHoverButtons(bool arriving)
{
    const int row = m_model->rowOfEntry(m_hoveredId);
    if (row < 0) {
        // They fade out where they stood, with the row's hover look.
        m_hoverButtons->disappear();
        return;
    }
    const QRect rect = visualRect(m_model->index(row));
    m_hoverButtons->adjustSize();
    m_hoverButtons->setGeometry(TrashRowDelegate::hoverButtonsRect(rect, m_hoverButtons->sizeHint()));
    if (arriving || m_hoverButtons->isHidden() || m_hoverButtons->isLeaving())
        m_hoverButtons->appear();
}

const TrashListModel::Row *TrashListView::entryRowAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return nullptr;
    const TrashListModel::Row &row = m_model->row(index.row());
    if (row.kind != TrashListModel::Row::Kind::entry)
        return nullptr;
    if (!TrashRowDelegate::cardRect(visualRect(index)).contains(point))
        return nullptr;
    return &row;
}

void TrashListView::mouseMoveEvent(QMouseEvent *event)
{
    const TrashListModel::Row *row = entryRowAt(event->position().toPoint());
    setHoveredId(row ? row->entry.id() : QString());
    QListView::mouseMoveEvent(event);
}

void TrashListView::leaveEvent(QEvent *event)
{
    // The overlay is a child of the viewport: moving onto it is not leaving the row.
    if (!m_hoverButtons->underMouse())
        setHoveredId({});
    QListView::leaveEvent(event);
}

void TrashListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QListView::mousePressEvent(event);
        return;
    }
    const QRect rect = visualRect(index);
    const TrashListModel::Row &row = m_model->row(index.row());
    switch (row.kind) {
    case TrashListModel::Row::Kind::selectAll:
        if (TrashRowDelegate::selectAllIconRect(rect).adjusted(-4, -4, 4, 4).contains(point))
            m_browser.toggleSelectAllListed();
        break;
    case TrashListModel::Row::Kind::dayHeader:
        if (TrashRowDelegate::daySelectRect(rect).contains(point))
            m_browser.selectDay(row.day);
        break;
    case TrashListModel::Row::Kind::entry:
        if (TrashRowDelegate::markRect(rect).adjusted(-4, -4, 4, 4).contains(point))
            m_browser.toggleSelected(row.entry.id());
        break;
    }
    event->accept();
}

QList<QAction *> TrashListView::contextActions(int row, QObject *owner)
{
    const DayStore::TrashEntry entry = m_model->row(row).entry;
    auto *restore = new QAction(QIcon(DS::Icons::tinted(QStringLiteral("arrow.uturn.backward"), QSize(14, 14),
                                                        palette().color(QPalette::Text))),
                                QStringLiteral("恢复"), owner);
    connect(restore, &QAction::triggered, this, [this, entry] { m_browser.restoreEntry(entry); });
    auto *separator = new QAction(owner);
    separator->setSeparator(true);
    auto *remove = new QAction(QIcon(DS::Icons::tinted(QStringLiteral("xmark.circle"), QSize(14, 14),
                                                       palette().color(QPalette::Text))),
                               QStringLiteral("永久删除"), owner);
    connect(remove, &QAction::triggered, this, [this, entry] { m_browser.requestDeleteEntry(entry); });
    return {restore, separator, remove};
}

void TrashListView::contextMenuEvent(QContextMenuEvent *event)
{
    const TrashListModel::Row *row = entryRowAt(event->pos());
    if (!row)
        return;
    QMenu menu(this);
    menu.addActions(contextActions(m_model->rowOfEntry(row->entry.id()), &menu));
    menu.exec(event->globalPos());
}

void TrashListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeHoverButtons();
}

void TrashListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeHoverButtons();
}
