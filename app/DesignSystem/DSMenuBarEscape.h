#pragma once

#include <QObject>

class QApplication;
class QMenu;
class QMenuBar;

// Escape in a menu of the menu bar, however it opened (F10, a click, Alt and an arrow), closes
// it and gives the keyboard back to the widget that had it, as on the Linux desktops and as a
// click elsewhere does. Qt would leave the keyboard in the menu bar instead, where the letters
// typed next go nowhere and Return opens the menu again. Escape in a submenu still goes back
// to the menu it opened from. One for the application, made with its keyboard rules
// (DSKeyboardRules).
class DSMenuBarEscape : public QObject {
public:
    explicit DSMenuBarEscape(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The menu bar `menu` is open from; none for a menu opened otherwise.
    static QMenuBar *openFrom(const QMenu &menu);
};
