#pragma once

class QWidget;

// The Tab order of one part of a window: the controls Tab stops at inside a widget, in the
// order of the window's focus chain, read from the chain as it stands. For the places that
// decide Tab themselves (a panel that keeps Tab within it, a list that goes by its rows,
// Ctrl+Tab); anywhere else Qt walks the chain, and the keyboard rules (DSKeyboardRules) send
// Tab on past a page that scrolls controls.
namespace DSFocusChain {

// Whether Tab stops at `widget`: it takes the focus by Tab, is on and shown in its window,
// no other widget takes the focus for it, and it is no page that scrolls controls.
bool isTabStop(const QWidget &widget);
// Whether `widget` takes the focus by Tab but Tab goes on past it: a page that scrolls
// controls, where Tab reaches the controls themselves (a ring around the whole page would
// show nothing the keys act on). It still takes the focus by a click.
bool passesTabOn(const QWidget &widget);
// The stop inside `scope` (itself included) Tab reaches from `from` (forward), or Shift+Tab:
// from a widget inside `scope`, the next (previous) one, none past the last (first); from
// any other widget, or none, the first (last).
QWidget *stepWithin(QWidget &scope, const QWidget *from, bool forward);
// As stepWithin(), going round: past the last stop comes the first again.
QWidget *stepRound(QWidget &scope, const QWidget *from, bool forward);
// The first stop after (forward) or before `scope` in the window's chain that lies outside
// it.
QWidget *stepPast(QWidget &scope, bool forward);

} // namespace DSFocusChain
