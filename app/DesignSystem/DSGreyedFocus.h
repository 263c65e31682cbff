#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QAbstractScrollArea;
class QApplication;
class QWidget;

// The focus never goes by itself to a control the user did not aim at when what holds it
// greys. Qt hands the focus of a widget being disabled (by its own code, by a view's refresh,
// or with a row or page around it) to the next control of the tab chain, scrolled into view,
// or to nothing: the Space typed next presses a button nobody chose, a letter lands in a field
// nobody clicked. Here it goes to a holder in the control's place instead (DSFocusKeeper),
// which takes no typed key, shows the ring around the greyed control, and from which Tab goes
// on; turned on again, by whatever code, the control takes the focus back unless the user has
// moved it. A window under an alert keeps its own focus the same way, for when it is active
// again.
//
// A control greyed through DSFocusKeeper::setEnabled() has already handed the focus on.
class DSGreyedFocus : public QObject {
public:
    // Watches every widget of `application`.
    explicit DSGreyedFocus(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusLeft(QWidget &widget, Qt::FocusReason reason);
    void enabledChanged(QWidget &widget);
    // The widget that held the focus of `window` when it stopped being the active window.
    QWidget *heldIn(QWidget *window) const;
    void setHeldIn(QWidget *window, QWidget *focus);

    // The application's focus widget, as focusChanged() last told it.
    QPointer<QWidget> m_focus;
    // While the focus Qt handed on goes to the holder: the widget Qt chose, which is never
    // told it had it.
    bool m_redirecting = false;
    QPointer<QWidget> m_passedOver;
    // The widget just greyed with the focus, and the scroll positions of the pages around it,
    // which Qt scrolls to what it chose before the widget hears it was greyed.
    struct Scroll {
        QPointer<QAbstractScrollArea> page;
        int horizontal = 0;
        int vertical = 0;
    };
    QPointer<QWidget> m_greyed;
    QList<Scroll> m_scrolls;
    // Each window that is not active, with the widget that holds its focus.
    QList<QPair<QPointer<QWidget>, QPointer<QWidget>>> m_inactive;
};
