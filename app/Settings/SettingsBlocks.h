#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DSSpinner;
class QLineEdit;
class QPainter;
class QRectF;
class QScrollArea;
class QPushButton;
class QSlider;
class QVBoxLayout;

// The blocks every settings tab is made of: the framed panel, its heading, the labelled
// form row, the slider row and the small supporting text, in the design system's colours
// and fonts, following a change of theme.
namespace SettingsBlocks {

// A plain-text label in a colour of the theme, which follows a change of it.
class Label : public QLabel {
public:
    Label(const QString &text, const QFont &font, QColor (*color)(), QWidget *parent = nullptr);
    void setColor(QColor (*color)());

private:
    void applyColor();

    QColor (*m_color)();
};

// The label column of form and slider rows.
inline constexpr int formLabelWidth = 72;

// A panel: its content column (14 apart, 16 inset) on a rounded card. Add rows to
// `content()`.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};

// Makes `tab` a vertically scrolling tab and returns its column of panels, `spacing` apart.
// Panels never squeeze below their natural height: the area scrolls instead.
QVBoxLayout *tabColumn(QScrollArea &tab, int spacing);

// A panel that begins with its heading.
Panel *panel(const QString &title, const QString &symbol, QWidget *parent = nullptr);
// The heading: the symbol and the text in the serif face, 14 pt semibold.
QWidget *panelTitle(const QString &title, const QString &symbol, QWidget *parent = nullptr);
// A 72-wide label before the control, which keeps its own width.
QWidget *formRow(const QString &label, QWidget *control, QWidget *parent = nullptr);
// The same with the control as wide as the row allows.
QWidget *wideFormRow(const QString &label, QWidget *control, QWidget *parent = nullptr);
// The field look of the controls the settings draw themselves (the AI provider menu, the
// speech sample): a rounded rectangle of radius 8 inside `bounds`, filled with the input
// background and outlined 0.8 pt in the border colour at 72 %.
void paintFieldBackground(QPainter &painter, const QRectF &bounds);
// Puts `text` into the field only when it shows another: rewriting the text of a field being
// typed into would move its cursor.
void showText(QLineEdit *field, const QString &text);
// Explanatory text, 11 pt, wrapping as far as it needs.
QLabel *supportingText(const QString &text, QWidget *parent = nullptr);

// A service test under a panel's fields: the button in line with the controls, a small
// spinner and the result text beside it. Adds itself to the panel's content.
struct TestRow {
    QPushButton *button = nullptr;
    DSSpinner *progress = nullptr;
    Label *result = nullptr;

    // The button enabled as given (keeping the keyboard focus in place, DSFocusKeeper),
    // the indicator while a test runs, and the latest result: green when it starts with "✓",
    // red otherwise, hidden when there is none.
    void show(bool canTest, bool testing, const std::optional<QString> &latest) const;
};
TestRow testRow(const QString &buttonTitle, Panel *panel);

// A label, an integer slider over `minimum`..`maximum` in steps of 1, and the value as
// whole points ("13pt" for 13.9). Showing a stored value never writes it back: a value
// outside the range stays as it is until the user moves the slider.
class SliderRow : public QWidget {
public:
    SliderRow(const QString &label, int minimum, int maximum, std::function<void(double)> onChange,
              QWidget *parent = nullptr);
    void setValue(double value);
    QSlider *slider() const { return m_slider; }
    QString valueText() const;
    static QString valueText(double value);

private:
    QSlider *m_slider;
    QLabel *m_value;
    std::function<void(double)> m_onChange;
    bool m_syncing = false;
};

} // namespace SettingsBlocks
