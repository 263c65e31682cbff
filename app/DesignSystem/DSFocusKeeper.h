#pragma once

class QAbstractButton;
class QPushButton;
class QWidget;

// The one way a control that greys, hides or gives way to another while its work runs (or
// when the work ends) is turned off and on, so the keyboard focus stays where the user put it.
//
// Qt hands the focus of a widget being disabled or hidden to the next control of the tab
// chain: a field gets it with its text selected and its page scrolled to it, a button gets
// it ready for the next Space. Here the focus goes instead to a holder standing in the
// control's place: a widget right after it in the tab chain that takes no typed keys, so Tab
// and Shift+Tab go on from the control's place and nothing a key does changes a field or
// starts an action. After keyboard navigation the holder shows where the focus is, with the
// focus ring around the control while it is greyed, and once it is hidden or gone dashed just
// inside the edge of what is on screen of the row, bar or list it stood in (or of the nearest
// one around it that still shows), never at the rectangle it filled, which the layout gives
// to what follows. Turned on again, the control takes its focus back, unless the user has
// moved it meanwhile. A control giving way to a different one (a check's button to the
// install button it found) leaves the focus on the holder: the user never aimed at the
// newcomer.
//
// Hidden without this (a plain hide of the control, or of a row, page or whole view around
// it), a widget with the focus in it gives it to a holder alike (DSHiddenFocus, for the whole
// application), and a page a stack shows in place of one that held the focus takes it on a
// holder of its own: nothing the user did not aim at gets the keys. Greyed without this (a
// plain setEnabled of the control or of what holds it, by any code), the control hands the
// focus to a holder as well and has it back when it is turned on again (DSGreyedFocus).
//
// Return presses the button that holds the focus (the application's keyboard rule,
// DSKeyboardRules); Return in a field presses no button but the field's own. A push button
// of a dialog is, by Qt's default, a candidate for the dialog's default button: the first
// such button of the dialog, and any one that once had the focus, becomes the button every
// Return in one of the dialog's fields presses. The sheets' push buttons that are no
// default of theirs give that up (pressOnOwnReturnOnly).
//
// A button that belongs to a field (a search field's clear button, a field's send arrow)
// never keeps the focus from it: pressed, it leaves the focus in the field (servesField).
namespace DSFocusKeeper {

// Turns `widget` (a control, or a row or page holding controls) on or off.
void setEnabled(QWidget &widget, bool enabled);
// Shows or hides `widget`.
void setVisible(QWidget &widget, bool visible);
// `arriving`, already in place, takes the place of `leaving`, which the caller hides or
// deletes next (a row built anew): the focus inside `leaving` goes to the control of
// `arriving` (or `arriving` itself) with the same object name, at once when it can take it,
// else to a holder until that control is turned on through here.
void replace(QWidget &leaving, QWidget &arriving);
// Return presses `button` only while it has the focus; it is never its dialog's default.
// Call once, as the button is made.
void pressOnOwnReturnOnly(QPushButton &button);
// `widget` is hiding (its hide event, sent before Qt hands the focus inside it on to the next
// Tab stop): the focus inside it goes to a holder in its place.
void hiding(QWidget &widget);
// `focus`, `going` itself or a control inside it, held its window's focus until a plain
// setEnabled(false) greyed `going`, and Qt has just handed that focus on (to the next Tab stop,
// or to nothing): it goes to a holder in the control's place instead. Nothing happens while
// the window's focus is already on a holder.
void greyed(QWidget &going, QWidget &focus);
// `widget` has just been turned on, by whatever code: the focus a holder keeps for it, or for
// a control inside it, goes back to that control.
void turnedOn(QWidget &widget);
// `page`, shown by a stack in place of the page that held the focus, takes it on a holder of
// its own, first in its Tab order, standing for no control, while no control has it. A page
// shown again takes it back where it was: on `heldBefore`, which held it as the page left in
// the same turn of the event loop (the page swapped out and in again as its content changed),
// or on the holder it was left on (in a row's place).
void pageShown(QWidget &page, QWidget *heldBefore = nullptr);
// The control the focus belongs to: the one the holder with the focus stands in for, else
// `focus` itself. Where Tab goes on from.
QWidget *standsFor(QWidget &focus);
// `button` acts on `field`: a click never takes the focus from the field, and once pressed
// (by the pointer, or by Space or Return after Tab reached it) the focus is in the field, so
// the next word typed lands there, while the field can take it. Call once, as both are made.
void servesField(QAbstractButton &button, QWidget &field);

} // namespace DSFocusKeeper
