/*
 * Decides when configuration changes are saved and when the sheet is asked to close. Edits go out
 * through setConfiguration and come back when the owner calls configurationChanged(), which
 * compares them with the last copy seen, schedules the delayed save and tells the pages. done()
 * and the quit flag meet in saveNowAndDismiss(), which saves without the delay; a running restore
 * holds back done() but not the quit flag.
 */
#include "Settings/SettingsModel.h"

#include "Settings/SettingsSaveScheduler.h"

SettingsModel::SettingsModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_observed(m_services.configuration())
{
}

void SettingsModel::selectTab(SettingsTab tab)
{
    if (m_restoring || tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    Q_EMIT selectedTabChanged(tab);
}

void SettingsModel::setRestoring(bool restoring)
{
    if (restoring == m_restoring)
        return;
    m_restoring = restoring;
    Q_EMIT restoringChanged(restoring);
}

bool SettingsModel::isInstalling() const
{
    return m_services.isInstalling && m_services.isInstalling();
}

bool SettingsModel::canDismiss() const
{
    return !m_restoring && !isInstalling();
}

bool SettingsModel::normalizesVoice(const QString &voiceType)
{
    for (const TTSConfig::Voice &voice : TTSConfig::availableVoices())
        if (voice.id == voiceType)
            return false;
    return true;
}

void SettingsModel::appeared()
{
    AppConfiguration configuration = m_services.configuration();
    if (normalizesVoice(configuration.ttsConfig.voiceType)) {
        configuration.ttsConfig.voiceType = TTSConfig::defaultVoiceType;
        // The configurationChanged() that follows from the owner finds ttsConfig different from
        // m_observed and so schedules the save of the replaced voice.
        m_services.setConfiguration(configuration);
    }
    if (m_services.refreshAvailableUpdate)
        m_services.refreshAvailableUpdate();
}

void SettingsModel::configurationChanged()
{
    const AppConfiguration now = m_services.configuration();
    if (now == m_observed)
        return;
    const bool observedChange = now.aiConfig != m_observed.aiConfig || now.ttsConfig != m_observed.ttsConfig
        || now.displayConfig != m_observed.displayConfig || now.feishuConfig != m_observed.feishuConfig;
    // Stored before the scheduler and the listeners run, so a configurationChanged() they cause is
    // compared with the new state.
    m_observed = now;
    if (observedChange && m_services.saves)
        m_services.saves->scheduleSave();
    Q_EMIT recordsChanged();
}

void SettingsModel::dedaoConfigEdited()
{
    if (m_services.saves)
        m_services.saves->scheduleSave();
}

void SettingsModel::done()
{
    if (m_restoring)
        return;
    saveNowAndDismiss();
}

void SettingsModel::updateRequiresQuitChanged(bool requiresQuit)
{
    // Only the step from false to true counts; a repeated true neither saves nor closes again.
    const bool turnedTrue = requiresQuit && !m_requiresQuit;
    m_requiresQuit = requiresQuit;
    if (turnedTrue)
        saveNowAndDismiss();
}

void SettingsModel::saveNowAndDismiss()
{
    if (m_services.saves)
        m_services.saves->saveNow();
    Q_EMIT dismissRequested();
}
