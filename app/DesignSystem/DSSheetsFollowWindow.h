#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QApplication;
class QDialog;
class QWidget;

// A sheet (a modal dialog opened over a window: the settings, the focus editor, an alert, any
// other) stands centred over its window, but it is a window of its own, which the window system
// leaves where it is when the window under it moves. So when that window moves, changes its
// size or is maximised, by the window manager, the keyboard or the application, each sheet
// shown over it takes its place again by the rule it opened by: centred over the window, kept
// on the screen. A sheet over a sheet follows the one beneath it as that one follows its
// window. One for the application, made with its keyboard rules (DSKeyboardRules).
class DSSheetsFollowWindow : public QObject {
public:
    explicit DSSheetsFollowWindow(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeSheetsOver(const QWidget &window);

    // The dialogs shown now; few, so a window's change looks at these rather than at every
    // widget.
    QList<QPointer<QDialog>> m_shown;
};
