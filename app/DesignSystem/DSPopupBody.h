#pragma once

#include <QScrollArea>

// The content of a popup that places itself (DSPopupPlacement), filling it. It asks for its
// content's whole size, at the width it is given, yet lets the popup be cut shorter (or
// narrower) than that, to stay on the screen: the content then scrolls. It is see-through,
// takes no keyboard focus, and tells the popup each time its content's size changes. A popup of
// a fixed width sets it on its content, not on itself: cut short, it then widens by its scroll
// bar (DSPopupPlacement) rather than squeeze its content or scroll it sideways.
class DSPopupBody : public QScrollArea {
    Q_OBJECT
public:
    // Fills `popup` with a body; returns the widget to lay the popup's content out on.
    static QWidget *fill(QWidget &popup);

    explicit DSPopupBody(QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
