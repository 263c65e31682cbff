/*
 * Holds one wait for one save callback: scheduleSave() restarts it, and saveNow() cancels it
 * before saving, so that the same change is not saved again when the wait ends.
 */
#include "Settings/SettingsSaveScheduler.h"

SettingsSaveScheduler::SettingsSaveScheduler(std::function<void()> onSave, TimerKit::Scheduler scheduler,
                                             QObject *parent)
    : QObject(parent), m_onSave(std::move(onSave)), m_pending(delay, std::move(scheduler))
{
}

void SettingsSaveScheduler::scheduleSave()
{
    m_pending.restart([this] { m_onSave(); });
}

void SettingsSaveScheduler::saveNow()
{
    m_pending.cancel();
    m_onSave();
}

void SettingsSaveScheduler::flushPending()
{
    if (m_pending.isPending())
        saveNow();
}
