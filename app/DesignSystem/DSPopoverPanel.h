#pragma once

#include <QColor>
#include <QFrame>
#include <functional>

// A panel that pops up in a window of its own beside the control that opened it: a rounded
// rectangle in `elevatedBackground` with an outline, alike on every desktop. A see-through
// window would show its clear corners black wherever no compositor blends windows (a bare X
// server, openbox or i3 as usually run), so the window is opaque instead, shaped by a mask of
// its outline: the window system shows only what lies inside it, and the panel paints every
// pixel of that. Laid into another widget instead (a picture of it in place), it paints its
// outline over what lies beneath. Its content lies on `body()`, which scrolls when the panel is
// placed (DSPopupPlacement) shorter than its content, to stay on the screen.
class DSPopoverPanel : public QFrame {
public:
    static constexpr qreal cornerRadius = 10;

    // The outline is drawn `borderWidth` wide in the colour `border` reads as it paints.
    DSPopoverPanel(QWidget *parent, std::function<QColor()> border, qreal borderWidth);

    // The widget the panel's content is laid out on.
    QWidget *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The outline as a window's shape while the panel is one, none while it lies in another widget.
    void shapeWindow();

    std::function<QColor()> m_border;
    qreal m_borderWidth;
    QWidget *m_body;
};
