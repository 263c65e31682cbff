/*
 * Holds a visibility flag that show turns on and a cancellable timer turns off.
 */
#include "Editor/Card/CopiedToast.h"

CopiedToast::CopiedToast(TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler))
{
}

CopiedToast::~CopiedToast()
{
    // A wait still running would otherwise call back into a destroyed object.
    if (m_cancelHide)
        m_cancelHide();
}

void CopiedToast::show()
{
    if (m_cancelHide)
        m_cancelHide();
    setVisible(true);
    m_cancelHide = m_scheduler(this, shownFor, [this] {
        // Forgotten first, so neither a later show nor the destructor cancels a wait that has
        // already ended.
        m_cancelHide = nullptr;
        setVisible(false);
    });
}

void CopiedToast::setVisible(bool visible)
{
    // A repeated show during the wait emits nothing, which spares listeners a restart.
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged(visible);
}
