#include "Settings/SettingsWheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

SettingsWheelGuard::SettingsWheelGuard(QObject *parent) : QObject(parent) {}

void SettingsWheelGuard::guard(QWidget *page)
{
    QList<QWidget *> taking;
    for (QAbstractSlider *slider : page->findChildren<QAbstractSlider *>())
        if (!qobject_cast<QScrollBar *>(slider))
            taking.append(slider);
    for (QComboBox *picker : page->findChildren<QComboBox *>())
        taking.append(picker);
    for (QAbstractSpinBox *field : page->findChildren<QAbstractSpinBox *>())
        taking.append(field);
    for (QWidget *widget : taking) {
        // A click or Tab still gives the focus; a wheel passing over no longer does.
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(this);
    }
}

bool SettingsWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Ignored and filtered, the turn goes on to the widgets holding this one.
    if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
