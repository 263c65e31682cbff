/*
 * Holds the launcher's state and announces each change through the single signal changed, on which
 * the button, popup and rows refresh themselves. A click on the button opens the popup, picking a
 * style closes it and starts a run, and either runEnded or another click clears the run. The
 * setters for the popup, hover and configuration stay silent when nothing changes, which stops the
 * views' calls back into the model from looping.
 */
#include "Browser/Sidebar/ReviewLauncherModel.h"

ReviewLauncherModel::ReviewLauncherModel(const QDate &today, QObject *parent)
    : QObject(parent), m_year(today.year()), m_month(today.month())
{
}

void ReviewLauncherModel::setAIConfigured(bool configured)
{
    if (m_aiConfigured == configured)
        return;
    m_aiConfigured = configured;
    Q_EMIT changed();
}

ReviewLauncherModel::ButtonState ReviewLauncherModel::buttonState() const
{
    // A run in progress outranks the configuration, so the label keeps showing it even if the
    // configuration is removed meanwhile.
    if (isGenerating())
        return ButtonState::generating;
    if (!m_aiConfigured)
        return ButtonState::notConfigured;
    return m_annualMode ? ButtonState::annualReady : ButtonState::monthlyReady;
}

QString ReviewLauncherModel::buttonText() const
{
    switch (buttonState()) {
    case ButtonState::generating:
        return QStringLiteral("生成中，点此取消");
    case ButtonState::annualReady:
        return QStringLiteral("生成年度总结");
    case ButtonState::monthlyReady:
        return QStringLiteral("生成月度总结");
    case ButtonState::notConfigured:
        break;
    }
    return QStringLiteral("需先配置 AI");
}

QString ReviewLauncherModel::buttonToolTip() const
{
    return m_aiConfigured ? QString() : QStringLiteral("在「设置 → AI」中填写 API Key");
}

QString ReviewLauncherModel::periodText() const
{
    if (m_annualMode)
        return QStringLiteral("%1年").arg(m_year);
    return QStringLiteral("%1年%2月").arg(m_year).arg(m_month);
}

void ReviewLauncherModel::clickButton()
{
    if (!m_aiConfigured)
        return;
    if (m_run) {
        // Cleared before cancelling, so an end reported from within cancel finds no current run
        // and is ignored by runEnded.
        m_run.reset();
        if (ReviewActions *target = actions())
            target->cancel();
        Q_EMIT changed();
        return;
    }
    setPopupShown(true);
}

void ReviewLauncherModel::dismissPopup()
{
    setPopupShown(false);
}

void ReviewLauncherModel::setPopupShown(bool shown)
{
    // The popup reports its own hiding here even when the model closed it; the repeat ends at this
    // check.
    if (m_popupShown == shown)
        return;
    m_popupShown = shown;
    Q_EMIT changed();
}

void ReviewLauncherModel::toggleMode()
{
    m_annualMode = !m_annualMode;
    // With proValue hovered, a switch to annual mode takes its row away, so the hover is cleared
    // with it.
    if (m_hovered && !offeredStyles().contains(*m_hovered))
        m_hovered.reset();
    Q_EMIT changed();
}

void ReviewLauncherModel::stepBack()
{
    // Annual steps leave the month alone, so it is still there on return to monthly mode. In
    // monthly mode, January 2025 steps back to December 2024.
    if (m_annualMode) {
        --m_year;
    } else if (m_month == 1) {
        m_month = 12;
        --m_year;
    } else {
        --m_month;
    }
    Q_EMIT changed();
}

void ReviewLauncherModel::stepForward()
{
    if (m_annualMode) {
        ++m_year;
    } else if (m_month == 12) {
        m_month = 1;
        ++m_year;
    } else {
        ++m_month;
    }
    Q_EMIT changed();
}

void ReviewLauncherModel::hoverStyle(ReviewStyle style)
{
    if (m_hovered == style)
        return;
    m_hovered = style;
    Q_EMIT changed();
}

void ReviewLauncherModel::leaveStyle(ReviewStyle style)
{
    if (m_hovered != style)
        return;
    m_hovered.reset();
    Q_EMIT changed();
}

void ReviewLauncherModel::pickStyle(ReviewStyle style)
{
    // A style the current mode does not offer is ignored and the popup stays open.
    if (!offeredStyles().contains(style))
        return;
    // Set directly rather than through setPopupShown, so that the closed popup and the new run are
    // announced by one signal. With no actions registered the popup still closes.
    m_popupShown = false;
    ReviewActions *target = actions();
    if (target)
        m_run = m_annualMode ? target->startAnnual(style, m_year) : target->startMonthly(style, m_year, m_month);
    Q_EMIT changed();
}

void ReviewLauncherModel::runEnded(std::optional<ReviewRun> run)
{
    // An empty `run` never equals a current one, and a second report of the same end finds m_run
    // already empty.
    if (!m_run || run != m_run)
        return;
    m_run.reset();
    Q_EMIT changed();
}
