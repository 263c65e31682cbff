#pragma once

#include "Browser/Sidebar/EntryCalendarModel.h"
#include "DesignSystem/DSPaintedButtons.h"

#include <QWidget>

class DSButton;

// The sidebar's month calendar, painted over its model: the month title between two arrows,
// the weekday initials and six weeks of day cells with a dot under the days that hold memos.
// The day cells are its buttons.
class EntryCalendarView : public QWidget, public DSPaintedButtons {
    Q_OBJECT
public:
    EntryCalendarView(EntryDateIndex &index, DayClock clock, QWidget *parent = nullptr);

    EntryCalendarModel &model() { return m_model; }
    void setSelectedDate(const QDate &day) { m_model.setSelectedDate(day); }
    // Where the cell of `day` is drawn; empty when the month shown does not hold it.
    QRect cellRect(const QDate &day) const;
    bool hasButtonAt(const QPoint &point) const override;

    QSize sizeHint() const override;

Q_SIGNALS:
    void daySelected(const QDate &day);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF gridRect() const;
    // The day whose cell holds `point`; invalid beside the cells.
    QDate dayAt(const QPoint &point) const;

    EntryCalendarModel m_model;
    DSButton *m_previous;
    DSButton *m_next;
};
