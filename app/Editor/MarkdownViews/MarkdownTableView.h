#pragma once

#include "Core/MarkdownTable.h"
#include "DesignSystem/DSPaintedButtons.h"
#include "Editor/MarkdownViews/MarkdownRenderOptions.h"
#include "Editor/MarkdownViews/MarkdownTableGrid.h"

#include <QWidget>
#include <memory>

// The framed grid of one table: a tinted header row, body rows with cell lines, a rounded
// outline. It is exactly as large as its grid; the body puts it into a sideways scroll area
// outside static-image mode. Clicked web links open: they are its buttons.
class MarkdownTableView : public QWidget, public DSPaintedButtons {
    Q_OBJECT

public:
    MarkdownTableView(const MarkdownTable &table, const MarkdownRenderOptions &options, QWidget *parent = nullptr);

    // The rendered column's width; column widths follow it (0: not measured yet).
    void setContainerWidth(double width);
    const MarkdownTableGrid &grid() const { return *m_grid; }
    QSize sizeHint() const override;
    bool hasButtonAt(const QPoint &point) const override { return !linkAt(point).isEmpty(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString linkAt(QPointF point) const;

    MarkdownTable m_table;
    MarkdownRenderOptions m_options;
    double m_containerWidth = 0;
    std::unique_ptr<MarkdownTableGrid> m_grid;
};
