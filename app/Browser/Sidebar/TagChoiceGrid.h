#pragma once

#include "DesignSystem/DSPaintedButtons.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

// The painted grid of a tag's colour or emoji sheet: fixed square cells, each identified
// by its value (the emoji text or the colour's hex digits), the current value marked. A
// click inside a cell's click area reports its value; colour cells take clicks on their
// circle only and show their name as a tooltip.
class TagChoiceGrid : public QWidget, public DSPaintedButtons {
    Q_OBJECT
public:
    enum class Style { emoji, color };

    struct Cell {
        QString value;
        QString toolTip; // empty for none
    };

    struct Layout {
        int columns = 0;
        int cellSize = 36;
        int columnSpacing = 0;
        int rowSpacing = 0;
    };

    TagChoiceGrid(Style style, QList<Cell> cells, Layout layout, std::optional<QString> current,
                  QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The cell under `point`, counting only its click area.
    std::optional<qsizetype> cellAt(const QPoint &point) const;
    bool hasButtonAt(const QPoint &point) const override { return cellAt(point).has_value(); }
    QRect cellRect(qsizetype index) const;
    bool isMarked(qsizetype index) const;

Q_SIGNALS:
    void chosen(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A colour cell's circle, inside its square.
    QRectF circleRect(qsizetype index) const;

    const Style m_style;
    const QList<Cell> m_cells;
    const Layout m_layout;
    const std::optional<QString> m_current;
};
