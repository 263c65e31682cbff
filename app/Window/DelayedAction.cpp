/*
 * Runs an action after a delay by keeping the cancel function the scheduler returns; holding one
 * means an action is pending.
 */
#include "Window/DelayedAction.h"

#include <utility>

DelayedAction::DelayedAction(std::chrono::milliseconds delay, TimerKit::Scheduler scheduler)
    : m_delay(delay), m_scheduler(std::move(scheduler))
{
}

DelayedAction::~DelayedAction()
{
    cancel();
}

void DelayedAction::restart(std::function<void()> action)
{
    cancel();
    m_cancel = m_scheduler(&m_timerContext, m_delay, [this, action = std::move(action)] {
        // Cleared first, so that a restart made inside the action stays pending.
        m_cancel = nullptr;
        action();
    });
}

void DelayedAction::cancel()
{
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}
