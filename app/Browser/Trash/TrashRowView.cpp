/*
 * Makes one widget stand for a row of the list's model: it keeps only the index and asks the list
 * for the row's data and hover value at each paint. Pointer events go to the list with rect() and
 * a point, both in widget coordinates, so they can be compared directly.
 */
#include "Browser/Trash/TrashRowView.h"

#include "Browser/Trash/TrashListView.h"
#include "Browser/Trash/TrashRowPainter.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

TrashRowView::TrashRowView(TrashListView &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TrashRowView::bind(int row)
{
    // The index starts at -1 and is passed on unchecked, so bind a row before the widget is
    // painted or measured.
    m_row = row;
    update();
}

int TrashRowView::heightForWidth(int width) const
{
    return TrashRowPainter::height(m_list.listModel().row(m_row), width);
}

void TrashRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TrashRowPainter::paint(painter, rect(), m_list.listModel().row(m_row), m_list.listModel().browser(),
                           m_list.hoverOf(m_row));
}

bool TrashRowView::hasButtonAt(const QPoint &point) const
{
    return m_list.isOnMark(m_row, rect(), point);
}

void TrashRowView::mouseMoveEvent(QMouseEvent *event)
{
    m_list.pointerMoved(m_row, rect(), event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TrashRowView::mousePressEvent(QMouseEvent *event)
{
    // QWidget's own handler ignores the press, which lets it travel on to the parent.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_list.pressed(m_row, rect(), event->position().toPoint());
    event->accept();
}

void TrashRowView::leaveEvent(QEvent *event)
{
    m_list.pointerLeft();
    QWidget::leaveEvent(event);
}

void TrashRowView::contextMenuEvent(QContextMenuEvent *event)
{
    m_list.contextMenu(m_row, rect(), event->pos(), event->globalPos());
}
