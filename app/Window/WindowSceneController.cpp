/*
 * Keeps the window's state and announces changes by signal. The sidebar, settings and theme
 * methods stay silent when the value is unchanged, while every toast update is announced, whether
 * it comes from a new text or from the expiry timer.
 */
#include "Window/WindowSceneController.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"

// The expiry timer reads the scheduler from the member, since the parameter has been moved from by
// then; this relies on m_services being declared before it.
WindowSceneController::WindowSceneController(Services services, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_theme(DS::Theme::current()),
      m_recoveryToastExpiry(recoveryToastLifetime, m_services.scheduler)
{
    NotificationCenter &center = NotificationCenter::shared();
    center.observe(NotificationNames::toggleSidebar, this, [this](const Notification &) { toggleSidebar(); });
    center.observe(NotificationNames::focusSearchField, this,
                   [this](const Notification &) { requestSearchFieldFocus(); });
}

void WindowSceneController::setSidebarHidden(bool hidden)
{
    if (hidden == m_sidebarHidden)
        return;
    m_sidebarHidden = hidden;
    Q_EMIT sidebarHiddenChanged(hidden);
}

void WindowSceneController::toggleSidebar()
{
    setSidebarHidden(!m_sidebarHidden);
}

void WindowSceneController::showSettings()
{
    if (m_settingsShown)
        return;
    m_settingsShown = true;
    Q_EMIT settingsShownChanged(true);
}

void WindowSceneController::settingsDismissed()
{
    if (m_settingsShown) {
        m_settingsShown = false;
        Q_EMIT settingsShownChanged(false);
    }
    // Checked even if the sheet was not marked as shown. Either function may be empty, and then
    // nothing quits.
    if (m_services.updateRequiresQuit && m_services.updateRequiresQuit() && m_services.terminate)
        m_services.terminate();
}

void WindowSceneController::setTheme(DS::Theme theme)
{
    // Written before the comparison, so choosing the current theme again still stores it.
    DS::Theme::store(theme);
    if (theme == m_theme)
        return;
    m_theme = theme;
    Q_EMIT themeChanged(theme);
}

void WindowSceneController::showRecoveryToast(const QString &text)
{
    setRecoveryToast(text);
    m_recoveryToastExpiry.restart([this] { setRecoveryToast(std::nullopt); });
}

void WindowSceneController::setRecoveryToast(std::optional<QString> text)
{
    m_recoveryToast = std::move(text);
    Q_EMIT recoveryToastChanged();
}

void WindowSceneController::requestSearchFieldFocus()
{
    Q_EMIT searchFieldFocusRequested();
}
