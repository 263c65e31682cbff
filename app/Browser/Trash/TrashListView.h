#pragma once

#include "Browser/Trash/TrashListModel.h"

#include <QListView>

class QVariantAnimation;
class TrashHoverButtons;
class TrashRowDelegate;

// The trash as one list: the rows of TrashListModel drawn by TrashRowDelegate. It keeps
// the hovered entry (one for the screen), moves the single hover-button overlay to it,
// turns clicks on the selection marks and select-all controls into selection changes,
// and offers "恢复" and "永久删除" in each entry's context menu.
class TrashListView : public QListView {
    Q_OBJECT
public:
    explicit TrashListView(TrashBrowserModel &browser, QWidget *parent = nullptr);

    TrashListModel &listModel() const { return *m_model; }
    TrashHoverButtons *hoverButtons() const { return m_hoverButtons; }
    const QString &hoveredId() const { return m_hoveredId; }
    // Hovers the entry as the pointer would (or none for an empty id).
    void setHoveredId(const QString &id);
    // The context menu's actions for the entry of that row, in menu order.
    QList<QAction *> contextActions(int row, QObject *owner);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rowsReset();
    void hoverStep();
    // Moves the buttons to the hovered row; `arriving` fades them in anew.
    void placeHoverButtons(bool arriving = false);
    const TrashListModel::Row *entryRowAt(const QPoint &point) const;

    TrashBrowserModel &m_browser;
    TrashListModel *m_model;
    TrashRowDelegate *m_delegate;
    TrashHoverButtons *m_hoverButtons;
    QString m_hoveredId;
    QString m_leftId;
    // The hover look fades in and out along the design's hover animation.
    QVariantAnimation *m_hoverFade;
};
