/*
 * Keeps a chosen path with the callback that saved() runs, if any.
 */
#include "Editor/Sharing/SaveTarget.h"

#include <utility>

SaveTarget::SaveTarget(QString path, std::function<void()> onSaved)
    : m_path(std::move(path)), m_onSaved(std::move(onSaved))
{
}

void SaveTarget::saved() const
{
    if (m_onSaved)
        m_onSaved();
}
