#pragma once

class QWidget;

// The Tab order of one part of a window: the controls Tab stops at inside a widget, in the
// order of the window's focus chain, read from the chain as it stands. For the places that
// decide Tab themselves (a panel that keeps Tab within it, a list that goes by its rows, a
// key that leaves a text view that keeps Tab for itself); anywhere else Qt walks the chain.
namespace DSFocusChain {

// Whether Tab stops at `widget`: it takes the focus by Tab, is on and shown in its window,
// and no other widget takes the focus for it.
bool isTabStop(const QWidget &widget);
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
