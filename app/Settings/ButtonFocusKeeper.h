#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Enables and disables the settings buttons that turn themselves off while their own work
// runs (a connection or read-aloud test), without letting the keyboard focus jump.
// Qt passes the focus of a button being disabled on to the next control in the tab chain:
// a field gets it with its text selected, the page scrolls to it, and the next key typed
// replaces what the field held. Here the focus goes instead to a plain holder placed right
// after the button in the tab chain, which takes no keys: the page stays where it is, and
// Tab and Shift+Tab move on from the button's place. Enabled again, the button takes the
// focus back unless the user has moved it meanwhile.
class ButtonFocusKeeper : public QObject {
    Q_OBJECT
public:
    static void setEnabled(QAbstractButton &button, bool enabled);

private:
    explicit ButtonFocusKeeper(QAbstractButton &button);
    ~ButtonFocusKeeper() override;

    bool holdsFocus() const;

    QPointer<QWidget> m_holder;
};
