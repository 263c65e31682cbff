#pragma once

#include <QObject>

class QApplication;
class QWindow;

// A window a sheet or an alert blocks never keeps the keyboard. A window manager makes the
// window clicked the active one even while it is blocked, and a blocked window takes no key:
// Escape would not reach the sheet and every letter typed would be dropped until the user
// clicked the sheet itself. Here the sheet or alert on top is made the active window again at
// once, so its focus widget has the keys back.
class DSBlockedWindowFocus : public QObject {
public:
    // Watches the active window of `application`.
    explicit DSBlockedWindowFocus(QApplication &application);

private:
    void activated(QWindow *window);
};
