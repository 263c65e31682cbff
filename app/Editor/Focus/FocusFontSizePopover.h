#pragma once

#include "Editor/Focus/FocusPopover.h"

class DSButton;
class QLabel;
class QSlider;

// The font-size button's panel: "字号", a slider from 12 to 32 with its value in px, and
// "套用到选中文字". Moving the slider changes nothing until the button is pressed.
class FocusFontSizePopover : public FocusPopover {
    Q_OBJECT
public:
    static constexpr int smallest = 12;
    static constexpr int largest = 32;

    explicit FocusFontSizePopover(QWidget *anchor);

    // The slider starts from this size, cut to whole points.
    void setValue(qreal points);
    int value() const;
    QString valueText() const;
    QSlider *slider() const { return m_slider; }
    DSButton *applyButton() const { return m_apply; }

Q_SIGNALS:
    void applyRequested(int points);

private:
    QSlider *m_slider;
    QLabel *m_value;
    DSButton *m_apply;
};
