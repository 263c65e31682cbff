#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class DSButton;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// Small widgets the sheets and panels build the same way. Their colours come from the theme
// in force and follow a change of it: a colour is given as the function that reads it (a
// DS::Colors accessor, or one deriving a colour from them).
namespace DS::Widgets {

// A label that shows `text` literally (never as rich text) in `font` and `color`.
QLabel *plainLabel(const QString &text, const QFont &font, std::function<QColor()> color, QWidget *parent);

// A bundled symbol (DS::Icons) `size` pixels square, tinted `color`.
QLabel *symbolLabel(const QString &name, int size, std::function<QColor()> color, QWidget *parent);

// A field without frame or background of its own, on what its group draws (a search bar's
// rounded box), in `font` and the theme's text and placeholder colours.
QLineEdit *bareField(const QFont &font, QWidget *parent);

// A text button in the plain style, drawn in `color`, with the pointing hand.
DSButton *textButton(const QString &text, QColor (*color)(), QWidget *parent);

// A one-pixel horizontal rule in the separator colour.
QFrame *separator(QWidget *parent);

// The raised background and text colour of a modal sheet.
void useSheetColors(QWidget *sheet);

// Paints the rounded, lightly filled and outlined panel behind a group of settings over the
// whole of `panel`; called from its paint event.
void paintPanelBackground(QWidget *panel);

} // namespace DS::Widgets
