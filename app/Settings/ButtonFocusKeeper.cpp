#include "Settings/ButtonFocusKeeper.h"

#include <QAbstractButton>
#include <QWidget>

ButtonFocusKeeper::ButtonFocusKeeper(QAbstractButton &button)
    : QObject(&button), m_holder(new QWidget(button.parentWidget()))
{
    m_holder->setObjectName(QStringLiteral("zavelo.settings.focusHolder"));
    m_holder->setFixedSize(0, 0);
    // Never reached by Tab or a click; only given the focus here. A widget without any focus
    // policy cannot be placed in the tab chain.
    m_holder->setFocusPolicy(Qt::ClickFocus);
    m_holder->show();
    QWidget::setTabOrder(&button, m_holder);
}

ButtonFocusKeeper::~ButtonFocusKeeper()
{
    delete m_holder;
}

void ButtonFocusKeeper::setEnabled(QAbstractButton &button, bool enabled)
{
    auto *keeper = button.findChild<ButtonFocusKeeper *>(QString(), Qt::FindDirectChildrenOnly);
    // The window's focus widget, not the application's: the button keeps it under an alert.
    if (!enabled && button.isEnabled() && button.window()->focusWidget() == &button) {
        if (!keeper)
            keeper = new ButtonFocusKeeper(button);
        keeper->m_holder->setFocus(Qt::OtherFocusReason);
    }
    button.setEnabled(enabled);
    if (enabled && keeper && keeper->holdsFocus())
        button.setFocus(Qt::OtherFocusReason);
}

bool ButtonFocusKeeper::holdsFocus() const
{
    return m_holder && m_holder->window()->focusWidget() == m_holder;
}
