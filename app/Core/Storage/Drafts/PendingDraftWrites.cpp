/*
 * Keeps the latest queued content of each draft path under one mutex. expect() replaces a path's
 * entry under a fresh number, and ran() drops the entry only while that number still stands.
 */
#include "Core/Storage/Drafts/PendingDraftWrites.h"

PendingDraftWrites &PendingDraftWrites::shared()
{
    // Never torn down: a draft job may still finish while the process exits.
    static PendingDraftWrites *const writes = new PendingDraftWrites;
    return *writes;
}

quint64 PendingDraftWrites::expect(const QString &path, Content content)
{
    const std::lock_guard locker(m_mutex);
    const quint64 number = ++m_lastNumber;
    m_changes.insert(path, Change{number, std::move(content)});
    return number;
}

void PendingDraftWrites::ran(const QString &path, quint64 change)
{
    const std::lock_guard locker(m_mutex);
    // With changes 4 and 5 queued for one path, ran(path, 4) finds number 5 and leaves the entry,
    // so pending() goes on giving the newer content.
    const auto found = m_changes.constFind(path);
    if (found != m_changes.constEnd() && found->number == change)
        m_changes.erase(found);
}

std::optional<PendingDraftWrites::Content> PendingDraftWrites::pending(const QString &path) const
{
    const std::lock_guard locker(m_mutex);
    const auto found = m_changes.constFind(path);
    if (found == m_changes.constEnd())
        return std::nullopt;
    // A queued removal comes back as a set outer optional with nothing inside.
    return found->content;
}

QStringList PendingDraftWrites::pendingPaths() const
{
    const std::lock_guard locker(m_mutex);
    return m_changes.keys();
}
