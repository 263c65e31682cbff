#pragma once

#include "DesignSystem/DSPaintedButtons.h"

#include <QWidget>

class TrashListView;

// One row of the trash list as the list shows it near the visible area: it paints the row
// it is bound to and hands the pointer's moves, presses and context menu to the list. Its
// selection marks are its buttons.
class TrashRowView : public QWidget, public DSPaintedButtons {
    Q_OBJECT
public:
    TrashRowView(TrashListView &list, QWidget *parent);

    void bind(int row);
    int row() const { return m_row; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    bool hasButtonAt(const QPoint &point) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TrashListView &m_list;
    int m_row = -1;
};
