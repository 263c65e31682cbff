#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;
class SpotlightSearchModel;

// The palette's keys, wherever the focus is in the palette's window while it shows, also in
// a field that would take them itself (the palette's own query field, or a text view left
// focused under it): Escape closes the palette, Up and Down move its selection, and Tab and
// Shift+Tab go round the palette's own controls, so nothing under it takes the focus or
// scrolls to it. Other windows (an alert, a menu) keep their keys.
class SpotlightWindowKeys : public QObject {
    Q_OBJECT
public:
    // Acts for `panel`, while it shows, on `model`; goes with the panel.
    SpotlightWindowKeys(QWidget &panel, SpotlightSearchModel &model);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Action { none, up, down, close, tabForward, tabBack };

    static Action actionFor(const QKeyEvent &key);
    // `from`: the widget the key was typed into.
    void run(Action action, const QWidget &from);

    QWidget &m_panel;
    SpotlightSearchModel &m_model;
};
