#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QApplication;
class QStackedLayout;
class QWidget;

// The focus never goes by itself to a control the user did not aim at. Qt hands the focus of
// a widget being hidden (a composer leaving for browse mode, a page or panel closed) to the
// next control of the tab chain, and a stack that shows another page gives the focus that
// was on the old one to the new one's first control: the Space or Return typed next would
// press a button nobody chose, a letter would land in a field nobody clicked. Here the focus
// goes to a holder instead (DSFocusKeeper): in the place of the widget hidden, or in the page
// a stack now shows. It takes no typed key, and Tab goes on from there. A page a stack swaps
// out and in again at once (its content changing under the user) keeps the focus where it was.
//
// A widget hidden by its own code through DSFocusKeeper::setVisible() has already handed the
// focus on; here every other hide is caught, as it happens.
class DSHiddenFocus : public QObject {
public:
    // Watches every widget of `application`.
    explicit DSHiddenFocus(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hidden(QWidget &widget);
    void shown(QWidget &widget);

    // The stack whose page has just hidden with the focus in it (or on itself, which the
    // stack clears first); the page it shows next takes the focus.
    QPointer<QStackedLayout> m_leftStack;
    // The pages of that stack left in this turn of the event loop, each with the widget that
    // held the focus in it: one shown again at once has it back.
    QList<QPair<QPointer<QWidget>, QPointer<QWidget>>> m_leftPages;
};
