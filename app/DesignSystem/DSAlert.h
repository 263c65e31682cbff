#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QVariantAnimation>

// Every alert and confirmation of the application in the design's look: no icon, the title
// as the bold first line (window managers often show no window title), the message below it,
// and the buttons in the design's styles: an accepting action in the primary style, a
// destructive one filled with the error colour, cancelling as a plain push button. Colours
// follow the theme in force, also while the alert is open.
//
// It is a QMessageBox underneath, so roles, the escape button, clickedButton(),
// buttonClicked and finished work as they do for Qt's boxes.
//
// From the keyboard: the alert opens with no choice focused, so a stray Space presses
// nothing and Return gives the alert's Return answer (setDefaultChoice, else its only choice,
// else its safe one, the escape button); Escape gives the escape answer. Tab and Shift+Tab
// go round every choice, and Space or Return presses the focused one.
//
// An alert that opens by itself (when work ends or another thread asks, not at the user's
// own press) takes no key until the user can have seen it: the keys typed meanwhile were
// meant for the text he is in, and a Return meant as a new line must answer nothing.
class DSAlert : public QMessageBox {
    Q_OBJECT
public:
    // How long an alert that opens by itself shows with no key typed before it takes keys;
    // each key typed in that time (and dropped) starts the wait again. Timed on Qt's
    // animation clock.
    static constexpr int quietBeforeKeysMs = 800;

    // `message` may be empty: the title alone then says it all.
    DSAlert(const QString &title, const QString &message, QWidget *parent = nullptr);

    // A button answering with `role`, in the style that role is drawn in.
    QAbstractButton *addChoice(const QString &text, ButtonRole role);
    // What Return presses while no choice has the focus.
    void setDefaultChoice(QAbstractButton *button);
    // Escape and the window's close button close the alert without pressing any button, for
    // a question whose "not now" is no answer; clickedButton() then stays empty.
    void setDismissibleWithoutAnswer(bool dismissible);
    // The alert opens by itself, not at a press of the user's: it takes no key until it has
    // shown for quietBeforeKeysMs with none typed. A click still answers it.
    void setOpensByItself(bool byItself);

    static constexpr qreal titleSize = 14;
    static constexpr qreal messageSize = 13;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applyLook();
    QAbstractButton *returnChoice() const;
    QAbstractButton *safeChoice() const;

    QPointer<QAbstractButton> m_defaultChoice;
    bool m_dismissible = false;
    // Runs while the alert takes no key (one that opens by itself, just shown).
    QPointer<QVariantAnimation> m_keysHeld;
};
