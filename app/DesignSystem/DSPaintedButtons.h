#pragma once

#include <QPoint>

// A widget that draws buttons of its own instead of holding button widgets: the days of a
// calendar, the tabs of a bar, the links of a text, the marks of a list row. To the keyboard
// rules a press on one of them is a button's press (DSButtonClickFocus): it leaves the
// keyboard focus where it is. A widget that is one button as a whole is a QAbstractButton.
class DSPaintedButtons {
public:
    // Whether `point`, in the widget's own coordinates, lies on one of its buttons.
    virtual bool hasButtonAt(const QPoint &point) const = 0;

protected:
    ~DSPaintedButtons() = default;
};
