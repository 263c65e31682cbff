#pragma once

#include <QColor>
#include <QPalette>
#include <functional>

class QWidget;

// How a change of theme reaches the widgets, which all stay as they are: nothing is built
// anew, so every view, selection, scroll position and the keyboard focus stay too. What a
// widget reads from the design system as it paints shows at the repaint the change brings;
// what it takes once (a palette colour, a style sheet, a tinted symbol, a document's
// formats) follows through follow().
namespace DSThemeChange {

// Runs `apply` now and again after each change of theme, as long as `widget` lives.
void follow(QWidget &widget, std::function<void()> apply);
// Runs `apply` after each change of theme, as long as `widget` lives: for a widget that takes
// the theme in force as it builds itself.
void onChange(QWidget &widget, std::function<void()> apply);
// Gives `widget`'s palette `role` the colour `color` reads (a DS::Colors accessor, or a
// function deriving one from them), now and after each change.
void setColor(QWidget &widget, QPalette::ColorRole role, std::function<QColor()> color);
// Gives `widget` the style sheet `sheet` writes in the theme's colours, now and after each
// change.
void setStyleSheet(QWidget &widget, std::function<QString()> sheet);
// The theme in force has changed (DS::Theme::store): the application's palette takes it,
// then everything that follows it, then every window repaints.
void announce();

} // namespace DSThemeChange
