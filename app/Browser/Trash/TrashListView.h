#pragma once

#include "Browser/Trash/TrashListModel.h"
#include "Core/Ui/VirtualRowArea.h"

#include <QWidget>

class QAction;
class QVariantAnimation;
class TrashHoverButtons;

// The trash as one list: the rows of TrashListModel, built and measured only near the
// visible area in the shared virtual row area. It keeps the hovered entry (one for the
// screen), moves the single hover-button overlay to it, turns clicks on the selection
// marks and select-all controls into selection changes, and offers "恢复" and "永久删除"
// in each entry's context menu.
class TrashListView : public QWidget, private VirtualRowArea::Source {
    Q_OBJECT
public:
    explicit TrashListView(TrashBrowserModel &browser, QWidget *parent = nullptr);

    TrashListModel &listModel() const { return *m_model; }
    VirtualRowArea *area() const { return m_area; }
    // The widget showing that row; null when the row is not built (far from the visible area).
    QWidget *rowWidget(int row) const { return m_area->widgetForRow(row); }
    // Brings the row into view and gives its widget.
    QWidget *showRow(int row);
    TrashHoverButtons *hoverButtons() const { return m_hoverButtons; }
    const QString &hoveredId() const { return m_hoveredId; }
    // Hovers the entry as the pointer would (or none for an empty id).
    void setHoveredId(const QString &id);
    // The context menu's actions for the entry of that row, in menu order.
    QList<QAction *> contextActions(int row, QObject *owner);
    // The built rows draw the selection anew.
    void refreshRows();

    // From the row widgets: how far a row is into its hover look (0 to 1) and the pointer.
    qreal hoverOf(int row) const;
    void pointerMoved(int row, const QRect &rect, const QPoint &point);
    void pointerLeft();
    // Whether `point` lies on the row's selection mark, select-all icon or day's "全选": the
    // row's buttons, which a press presses.
    bool isOnMark(int row, const QRect &rect, const QPoint &point) const;
    void pressed(int row, const QRect &rect, const QPoint &point);
    void contextMenu(int row, const QRect &rect, const QPoint &point, const QPoint &globalPoint);

private:
    int rowCount() const override;
    qint64 rowIdentity(int row) const override;
    int rowKind(int row) const override;
    QWidget *createRow(int kind, QWidget *parent) override;
    void bindRow(QWidget *widget, int row) override;
    int estimatedHeight(int row) const override;

    void rowsChanged();
    void hoverStep();
    // Moves the buttons to the hovered row; `arriving` fades them in anew.
    void placeHoverButtons(bool arriving = false);
    bool isOnEntryCard(int row, const QRect &rect, const QPoint &point) const;

    TrashBrowserModel &m_browser;
    TrashListModel *m_model;
    VirtualRowArea *m_area;
    TrashHoverButtons *m_hoverButtons;
    QString m_hoveredId;
    QString m_leftId;
    // The hover look fades in and out along the design's hover animation.
    QVariantAnimation *m_hoverFade;
};
