#pragma once

#include <QObject>

class QWidget;

// Keeps a wheel turned over a settings page for the page: a slider, a picker or a number
// field takes the wheel only while it has the keyboard focus (clicked or tabbed to), and
// the wheel alone no longer gives it the focus; otherwise the turn scrolls the page that
// holds it. Scroll bars keep the wheel. One guard serves every widget it was given.
// Main thread only.
class SettingsWheelGuard : public QObject {
    Q_OBJECT
public:
    explicit SettingsWheelGuard(QObject *parent = nullptr);

    // Guards every slider, picker and number field inside `page`.
    void guard(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
