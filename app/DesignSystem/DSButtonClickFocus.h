#pragma once

#include <QObject>
#include <QPointer>

class QApplication;
class QPointF;
class QWidget;

// A click on a button leaves the keyboard focus where it is: the user goes on typing in the
// field he was in, and the Space or Return he types next never presses the button again.
// Tab still reaches every button that took the focus before, and Space and Return press the
// one it reached.
//
// Every button, as it is first shown, takes the focus by Tab alone. Qt then hands the focus
// of a click on it to the first widget around it that takes the focus by a click (a page
// that scrolls, a list, an alert): before the press reaches the button, the focus goes back
// where it was. A button a widget draws itself (DSPaintedButtons) is a button alike.
class DSButtonClickFocus : public QObject {
public:
    // Watches every widget of `application`.
    explicit DSButtonClickFocus(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tookByClick(QWidget &taker);
    void pressed(QWidget &widget, const QPointF &position);

    QPointer<QWidget> m_focus;
    // The widget a press has just handed the focus to, and the one it took it from.
    QPointer<QWidget> m_taker;
    QPointer<QWidget> m_before;
};
