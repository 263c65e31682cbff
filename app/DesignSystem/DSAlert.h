#pragma once

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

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
class DSAlert : public QMessageBox {
    Q_OBJECT
public:
    // `message` may be empty: the title alone then says it all.
    DSAlert(const QString &title, const QString &message, QWidget *parent = nullptr);

    // A button answering with `role`, in the style that role is drawn in.
    QAbstractButton *addChoice(const QString &text, ButtonRole role);
    // What Return presses while no choice has the focus.
    void setDefaultChoice(QAbstractButton *button);
    // Escape and the window's close button close the alert without pressing any button, for
    // a question whose "not now" is no answer; clickedButton() then stays empty.
    void setDismissibleWithoutAnswer(bool dismissible);

    static constexpr qreal titleSize = 14;
    static constexpr qreal messageSize = 13;

protected:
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
};
