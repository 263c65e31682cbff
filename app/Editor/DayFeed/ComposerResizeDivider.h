#pragma once

#include "Editor/DayFeed/ComposerResizeDrag.h"
#include "Editor/DayFeed/ComposerResizePreview.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class DSMotion;
class ScrollActivityTracker;

// The line between composer and feed, dragged to set the composer's height. While dragged
// it holds the feed's scroll tracker (cards stop reacting to hover) and shows a preview line
// with a line-count badge; the height is committed on release. Hover and drag change its
// look along the design's hover animation.
class ComposerResizeDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int hitAreaHeight = 14;

    explicit ComposerResizeDivider(QWidget *parent = nullptr);
    ~ComposerResizeDivider() override;

    // The editor height in force, the height of composer and feed together and the body
    // font size; read when a drag begins.
    void setGeometryInputs(qreal currentHeight, qreal containerHeight, qreal bodyFontSize);
    void setScrollActivity(ScrollActivityTracker *tracker);

    bool isHovered() const { return m_hovered; }
    // How far the look has gone towards hovered and towards dragging, 0 to 1.
    qreal hoverProgress() const;
    qreal dragProgress() const;
    bool isDragging() const { return m_drag.has_value() && m_drag->isDragging(); }
    const std::optional<ComposerResizeDrag> &drag() const { return m_drag; }
    ComposerResizePreview *preview() const { return m_preview; }

    QSize sizeHint() const override { return {120, hitAreaHeight}; }

Q_SIGNALS:
    void heightCommitted(qreal height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal translation(const QMouseEvent *event) const;
    void showPreview();
    // Drops a drag in progress without committing it.
    void abandonDrag();
    void endHold();
    void followState();

    qreal m_currentHeight = ComposerResizeDrag::minHeight;
    qreal m_containerHeight = 0;
    qreal m_bodyFontSize = 14;
    qreal m_pressY = 0;
    bool m_hovered = false;
    std::optional<ComposerResizeDrag> m_drag;
    QPointer<ScrollActivityTracker> m_scrollActivity;
    QPointer<ComposerResizePreview> m_preview;
    DSMotion *m_hoverLook;
    DSMotion *m_dragLook;
};
