#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class DSFocusRing;
class QApplication;
class QKeyEvent;
class QWidget;

// The keyboard rules no single widget can keep, installed once for the application:
// - A click on a button leaves the keyboard focus where it is (DSButtonClickFocus).
// - Return (or Enter) presses the button that holds the focus, in every sheet, alert and
//   window alike, whatever kind of button it is; check boxes and radio buttons keep Space.
//   Return elsewhere goes on as before (a field's own action, an alert's answer).
// - The focus shows as a ring (DSFocusRing) after the keyboard moved it; a pointer press in
//   a window ends that until the keyboard moves the focus again.
// - A control Tab or Shift+Tab reaches where a page shows it only in part, or not at all (a
//   row a list has built beyond its visible ones), scrolls into view with its ring.
// - Ctrl+Tab and Ctrl+Shift+Tab go on from any stop (or holder of the focus) to the next or
//   previous Tab stop of its window: out of a text view, which keeps Tab for itself
//   (indenting), as from any other control.
// - A page that scrolls controls is no Tab stop (DSFocusChain): Tab or Shift+Tab reaching it
//   goes on to the next or previous stop.
// - A widget that hides with the focus in it, or a page a stack replaces, leaves the focus on
//   a holder that takes no typed key, never on the next Tab stop (DSHiddenFocus).
// - A control greyed with the focus on it, by whatever code, leaves the focus on a holder in
//   its place alike, and has it back when it is turned on again (DSGreyedFocus).
// - Ctrl+V or Shift+Insert in a line field whose clipboard holds no text changes nothing
//   (DSEmptyPaste).
// - A window a sheet or an alert blocks, made active by a click, hands the keyboard back to
//   the sheet or alert on top of it (DSBlockedWindowFocus).
// - A popup, popover or menu closes when the window it stands over moves, changes its size or
//   its state (DSPopupsFollowWindow).
// - A sheet or alert stays centred over its window as the window moves, changes its size or
//   is maximised (DSSheetsFollowWindow).
// - Escape in a menu of the menu bar closes it and gives the keyboard back to the widget that
//   had it, not to the menu bar (DSMenuBarEscape).
class DSKeyboardRules : public QObject {
    Q_OBJECT
public:
    static void install(QApplication &application);
    // The ring around the focused button, once one has shown (tests look at it).
    static DSFocusRing *ring();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DSKeyboardRules(QApplication &application);

    static bool isReturnOnButton(QObject *watched, const QKeyEvent &key);
    // Forward (true) or back (false) when `key` leaves the focused widget `watched`.
    static std::optional<bool> leavesStop(QObject *watched, const QKeyEvent &key);
    // Tab or Shift+Tab (`forward`) has given `widget` the focus.
    static void tabbedTo(QWidget &widget, bool forward);
    static void reveal(QWidget &control);
    void pointerPressed(QWidget &widget);
    void showFocus();

    QPointer<DSFocusRing> m_ring;
};
