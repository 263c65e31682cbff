#pragma once

#include "Browser/Sidebar/EntryHeatmapModel.h"
#include "DesignSystem/DSPaintedButtons.h"

#include <QWidget>

// The sidebar's activity map, painted over its model: the squares of the last weeks in the
// palette's highlight colour, month names along the bottom, a tooltip per square. The
// squares of the days up to today are its buttons.
class EntryHeatmapView : public QWidget, public DSPaintedButtons {
    Q_OBJECT
public:
    static constexpr int cellSize = 12;
    static constexpr int cellSpacing = 2;

    EntryHeatmapView(EntryDateIndex &index, DayClock clock, QWidget *parent = nullptr);

    EntryHeatmapModel &model() { return m_model; }
    void setSelectedDate(const QDate &day) { m_model.setSelectedDate(day); }
    // Where the square of `day` is drawn; empty when the map does not hold it.
    QRect cellRect(const QDate &day) const;
    bool hasButtonAt(const QPoint &point) const override;

    QSize sizeHint() const override;

Q_SIGNALS:
    void daySelected(const QDate &day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QDate dayAt(const QPoint &point) const;

    EntryHeatmapModel m_model;
};
