/*
 * Serializes lookups, stores and size queries on one recency cache through a single mutex.
 */
#include "Core/LinkResultCache.h"

LinkResultCache::LinkResultCache(qsizetype maxEntries)
    : m_entries(maxEntries)
{
}

std::optional<QList<DetectedLink>> LinkResultCache::get(const QString &text)
{
    QMutexLocker locker(&m_lock);
    // The returned list is built before the locker releases the mutex.
    return m_entries.get(text);
}

void LinkResultCache::set(const QList<DetectedLink> &links, const QString &text)
{
    QMutexLocker locker(&m_lock);
    m_entries.put(text, links);
}

qsizetype LinkResultCache::count() const
{
    QMutexLocker locker(&m_lock);
    return m_entries.size();
}
