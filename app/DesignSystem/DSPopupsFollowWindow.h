#pragma once

#include <QObject>

class QApplication;
class QWidget;

// A popup (a popover, a menu, a picker's list) stands beside the control that opened it, in a
// window of its own that the window system never moves with the window it belongs to. So when
// that window moves, changes its size or its state (maximised, minimised), by the window
// manager, the keyboard or the application, each popup open over it closes rather than stay
// where the control no longer is. A popup opened from another popup belongs to the window
// beneath them both. One for the application, made with its keyboard rules (DSKeyboardRules).
class DSPopupsFollowWindow : public QObject {
public:
    explicit DSPopupsFollowWindow(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void closePopupsOver(const QWidget &window);
    // The window, not a popup, that `popup` stands over; none for a popup of no widget.
    static const QWidget *windowBeneath(const QWidget &popup);
};
