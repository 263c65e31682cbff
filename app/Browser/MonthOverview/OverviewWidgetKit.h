#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <functional>

class QLabel;
class QAbstractButton;
class QVBoxLayout;
class QWidget;

// The pieces the month screen's sections are made of, drawn in the theme in force: a colour is
// given as the function that reads it (a DS::Colors accessor, or one deriving a colour from
// them), and follows a change of theme.
namespace OverviewWidgetKit {

// Plain text (memo text is never read as markup) that lets clicks through to its row.
QLabel *label(const QString &text, const QFont &font, std::function<QColor()> color, QWidget *parent);
// A label on a capsule filled with `fill`, `padding` around its text.
QLabel *pill(const QString &text, const QFont &font, std::function<QColor()> color, std::function<QColor()> fill,
             QMargins padding, QWidget *parent);
// A bundled symbol as a label that lets clicks through.
QLabel *symbol(const QString &name, int size, std::function<QColor()> color, QWidget *parent);
// A separator line: 1 × 22 between stat items, or 1 high across a list.
QWidget *divider(QWidget *parent, bool vertical);
// A column laid out on `owner`, without margins, `spacing` between its items.
QVBoxLayout *stack(QWidget *owner, int spacing);
// A rounded card behind its rows.
QWidget *card(QWidget *parent);
// A whole row that is one button drawing nothing itself; lay its labels out inside it.
QAbstractButton *rowButton(QWidget *parent);
// A section's title and, when given, its subtitle below.
QWidget *sectionTitle(const QString &title, const QString &subtitle, QWidget *parent);

} // namespace OverviewWidgetKit
