#pragma once

#include <QPalette>
#include <QProxyStyle>

// The look of the plain Qt widgets the views use, drawn from the design system's colours and
// metrics in both themes: push buttons, check and radio boxes, sliders, thin scroll bars
// without arrows, tree branch chevrons and tool tips; its palette gives every other plain
// widget (fields, menus, calendars, selections) the theme's colours. A label it polishes
// shows its text as written unless the label asked for rich text: most labels show text
// from outside (errors, replies, statuses, file names), which must never be read as HTML.
//
// The application installs it once; a theme change re-applies the palette, which repaints
// every open window, sheets included.
class DSApplicationStyle : public QProxyStyle {
    Q_OBJECT
public:
    DSApplicationStyle();

    // Makes a new instance the application's style, with the palette of the theme in force.
    static void install();
    // Gives the application the palette of the theme in force; nothing while another style
    // is the application's.
    static void applyTheme();
    // The palette of the theme in force.
    static QPalette themePalette();

    QPalette standardPalette() const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;

private:
    void drawButtonPanel(const QStyleOption *option, QPainter *painter, bool isDefault) const;
    void drawScrollBar(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const;
    void drawSlider(const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const;
};
