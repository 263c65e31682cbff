/*
 * Builds a row of two symbol buttons and links it to the rest of the window through the
 * notification centre. A click posts a request and changes nothing here. The look of the search
 * button follows the announced visibility instead, which arrives through the observer, passes
 * setSpotlightVisible() and ends in a restyle of that button.
 */
#include "Window/TitlebarLeadingControls.h"

#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QColor>
#include <QHBoxLayout>

#include <functional>
#include <memory>

namespace {

// Only the symbol is drawn: no fill behind it, neither on hover nor while the palette is open.
DSButton *titleBarButton(const QString &symbol, const QString &toolTip, std::function<QColor()> color, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(std::move(color)), parent);
    button->setSymbol(symbol, 13);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    // Without a focus policy, a click leaves the keyboard focus where the user was typing.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TitlebarLeadingControls::TitlebarLeadingControls(QWidget *parent) : QWidget(parent)
{
    // TitlebarAccessoryInstaller::install looks for this name to tell whether a window has the
    // controls already, so it must be set on every instance.
    setObjectName(accessoryName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(10);
    m_sidebar = titleBarButton(QStringLiteral("sidebar.left"), QStringLiteral("切换侧栏 (Ctrl+\\)"),
                               &DS::Colors::secondaryText, this);
    // The colour is a function that reads m_spotlightVisible when called, not a value fixed at
    // construction. The button is a child of this widget, which the function captures.
    m_search = titleBarButton(
        QStringLiteral("magnifyingglass"), QStringLiteral("搜索 (Ctrl+K)"),
        [this] { return m_spotlightVisible ? DS::Colors::accent() : DS::Colors::secondaryText(); }, this);
    row->addWidget(m_sidebar, 0, Qt::AlignVCenter);
    row->addWidget(m_search, 0, Qt::AlignVCenter);

    connect(m_sidebar, &QAbstractButton::clicked, this,
            [] { NotificationCenter::shared().post(NotificationNames::toggleSidebar); });
    connect(m_search, &QAbstractButton::clicked, this,
            [] { NotificationCenter::shared().post(NotificationNames::showSpotlight); });
    NotificationCenter::shared().observe(NotificationNames::spotlightVisibilityChanged, this,
                                         [this](const Notification &notification) {
                                             const QVariant visible =
                                                 notification.userInfo.value(QStringLiteral("visible"));
                                             // A notification without "visible", or with another
                                             // type in it, leaves the state as it was; toBool()
                                             // alone would read a missing value as false.
                                             if (visible.typeId() == QMetaType::Bool)
                                                 setSpotlightVisible(visible.toBool());
                                         });
}

void TitlebarLeadingControls::setSpotlightVisible(bool visible)
{
    if (visible == m_spotlightVisible)
        return;
    // The flag changes before styleChanged(), because the button's colour function reads it.
    m_spotlightVisible = visible;
    m_search->styleChanged();
}
